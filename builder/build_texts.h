#pragma once
// Every fixed text the generation passes show: pass titles, counters and failure boxes.
// "%d" stands for a number, "%s" for a path; platform::FormatText fills them in order.

#include <string_view>

namespace builder {

inline constexpr std::string_view kGenerateLevel1 = "Generate Level 1 Terrain...";
inline constexpr std::string_view kGenerateLevel0 = "Generate Level 0 Terrain...";
inline constexpr std::string_view kGenerateLevel3 = "Generate Level 3 Terrain...";
inline constexpr std::string_view kGenerateLevel4 = "Generate Level 4 Terrain...";
inline constexpr std::string_view kGenerateLevel5 = "Generate Level 5 Terrain...";
inline constexpr std::string_view kNormalsLevel1 = "Compute Normals for Level 1 Terrain...";
inline constexpr std::string_view kNormalsLevel0 = "Compute Normals for Level 0 Terrain...";
inline constexpr std::string_view kNormalsLevel3 = "Compute Normals for Level 3 Terrain...";
inline constexpr std::string_view kNormalsLevel4 = "Compute Normals for Level 4 Terrain...";
inline constexpr std::string_view kNormalsLevel5 = "Compute Normals for Level 5 Terrain...";

inline constexpr std::string_view kTexturesCounter = "Textures: %d";
inline constexpr std::string_view kFarTileCounter = "fbm: %d";
/// Name of a texture's thumbnail member: the texture's name without its first character.
inline constexpr std::string_view kThumbnailMember = "T%s";

inline constexpr std::string_view kCantReadLevel2 = "Cant read L2 file";

// Boxes of this program's own, shown before a pass ends with failure so that the user
// learns which file was at fault (prefix line, system text, path line).
inline constexpr std::string_view kBadLevelBlock = "Block %d of the level points outside its file\n%s";
inline constexpr std::string_view kCantCreateFile = "Can't create file";
inline constexpr std::string_view kCantWriteFile = "Can't write file";
inline constexpr std::string_view kCantReadFile = "Can't read file";
/// An output whose name a device or another special file holds: it is never replaced.
inline constexpr std::string_view kNotAPlainFile = "Can't create file\nNot a plain file\n%s";
/// A level file and its offset file that are links into different directories or names.
inline constexpr std::string_view kLevelPairApart =
    "Can't create file\nThe level file and its offset file are links to files not side by side\n%s";
inline constexpr std::string_view kLevelTooLarge = "The level would exceed 4 GiB\n%s";

}  // namespace builder
