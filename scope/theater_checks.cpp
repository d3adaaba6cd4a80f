/*
 * Opens a theater once and runs the consistency rules over it, gathering findings and one line on
 * normals for each level pair present. The levels go first: besides their own faults they leave
 * behind the texture ids and far-tile ids they use. The far-tile and thumbnail checks then hold
 * those ids against the texture files. Without a readable map header nothing but that one fault is
 * reported.
 */
#include "scope/theater_checks.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

#include "builder/texture_set.h"
#include "builder/thumbnail.h"
#include "platform/fs_path.h"
#include "platform/text_util.h"
#include "scope/normal_match.h"
#include "scope/scope_texts.h"
#include "scope/texture_files.h"
#include "scope/theater_levels.h"
#include "terrain/block_fields.h"
#include "terrain/byte_order.h"

namespace scope {

namespace {

// With these two overloads a std::uint32_t argument would be ambiguous, so callers widen it to
// std::uint64_t first.
std::string Num(std::uint64_t value) { return std::to_string(value); }
std::string Num(int value) { return std::to_string(value); }

// Holds the state of a single check. Run moves the result out, so a Checker is good for one call.
class Checker {
 public:
  explicit Checker(const std::string& dir) : files_(OpenTheater(dir)), textures_(TexturePathsOf(dir)) {}

  // CheckLevel fills layoutMismatches_, farTileUse_ and textureUsers_, which the three later steps
  // read; run before the loop, they would find nothing to report on the levels.
  TheaterCheck Run() {
    if (!files_.map.header) {
      Add(files_.mapPath, terrain::DescribeMapError(files_.map));
      return std::move(result_);
    }
    for (const TheaterLevel& level : files_.levels) CheckLevel(level);
    AddLayoutMismatch();
    CheckFarTiles();
    CheckThumbnails();
    return std::move(result_);
  }

 private:
  // Puts the path in front of the text. Texts that are already whole lines, such as a level's
  // problem, go straight into findings so the path is not printed twice.
  void Add(const std::string& file, const std::string& text) { result_.findings.push_back({file, file + ": " + text}); }

  // Sorts out the states in which a level cannot be examined, one return for each, so that the
  // checks at the end can rely on level.reader being set.
  void CheckLevel(const TheaterLevel& level) {
    if (!level.Present()) {
      // Only level 2 is required; any other level may be absent as a pair without a finding.
      if (level.level == 2) Add(level.levelPath, std::string(texts::kLevelMissing));
      return;
    }
    if (!level.levelExists) {
      Add(level.levelPath, platform::FormatText(texts::kHalfPair, {level.offsetPath}));
      return;
    }
    if (!level.offsetExists) {
      Add(level.offsetPath, platform::FormatText(texts::kHalfPair, {level.levelPath}));
      return;
    }
    // An empty pair is no fault, but it still gets its line in normals.
    if (level.empty) {
      result_.normals.push_back({level.level, level.levelPath + ": " + std::string(texts::kNormalsNoPosts)});
      return;
    }
    if (!level.reader) {
      // Levels stored in the other layout are one fault of theater.map's flags or of every
      // level: said once, naming the rest.
      if (level.geometry.error == terrain::GeometryError::LayoutMismatch)
        layoutMismatches_.push_back(&level);
      else
        result_.findings.push_back({level.levelPath, level.problem});
      result_.normals.push_back({level.level, level.levelPath + ": " + std::string(texts::kNormalsUnchecked)});
      return;
    }
    const terrain::TheaterMapHeader& header = *files_.map.header;
    const int posts = level.reader->PostsPerSide();
    // Tested before levelSizes is indexed, so a level the header does not count is reported
    // without looking up its entry.
    if (level.level >= header.levelCount) {
      Add(files_.mapPath, platform::FormatText(texts::kNoLevelSize, {Num(level.level), Num(header.levelCount)}));
    } else if (header.levelSizes[static_cast<std::size_t>(level.level)].side != posts) {
      Add(files_.mapPath,
          platform::FormatText(texts::kWrongLevelSize,
                               {Num(level.level), Num(header.levelSizes[static_cast<std::size_t>(level.level)].side),
                                Num(posts), Num(level.reader->BlocksPerSide())}));
    }
    CheckNormals(level);
    CollectTextures(level);
  }

  // Merges the collected mismatches into one finding against the map. With levels 0, 1 and 3
  // affected, the line is level 0's problem followed by "; so do the files of levels 1, 3".
  void AddLayoutMismatch() {
    if (layoutMismatches_.empty()) return;
    std::string line = layoutMismatches_.front()->problem;
    if (layoutMismatches_.size() > 1) {
      std::string others;
      for (std::size_t i = 1; i < layoutMismatches_.size(); ++i)
        others += (i > 1 ? ", " : "") + std::to_string(layoutMismatches_[i]->level);
      line += platform::FormatText(texts::kLayoutAlsoLevels, {others});
    }
    result_.findings.push_back({files_.mapPath, line});
  }

  // Compares the stored normals with the known recalculations. A match, or level 2 without one,
  // gives only a verdict; any other level without a match gives a finding as well.
  void CheckNormals(const TheaterLevel& level) {
    const NormalMatch match = MatchStoredNormals(*level.reader);
    if (match.Matching() != nullptr) {
      // The two 256-step recalculations agree on most ground, so every one that matches is named.
      std::string names;
      for (std::size_t i = 0; i < match.matches.size(); ++i) {
        // matches and kRecalculations are read with the same index, so their orders must agree.
        if (!match.matches[i]) continue;
        if (!names.empty()) names += texts::kNormalsOr;
        names += RecalculationName(kRecalculations[i]);
      }
      result_.normals.push_back({level.level, level.levelPath + ": " + platform::FormatText(texts::kNormalsAre, {names})});
      return;
    }
    // Level 2 is the author's: lodforge never recalculates it.
    if (level.level == 2) {
      result_.normals.push_back({level.level, level.levelPath + ": " + std::string(texts::kNormalsAuthors)});
      return;
    }
    // The post where the last recalculation to hold gave way is the most telling one.
    const NormalMismatch* latest = &match.firstMismatch[0];
    // First mismatches at visits 4, 90 and 12 would select the one at 90; on a tie the earlier
    // entry stays.
    for (const NormalMismatch& m : match.firstMismatch)
      if (m.visit > latest->visit) latest = &m;
    const int x = latest->x, y = latest->y;
    const auto expected = [&](Recalculation r) { return RecalculatedNormalAt(*level.reader, r, x, y); };
    const terrain::NormalBytes l = expected(Recalculation::Lodforge), m64 = expected(Recalculation::Meshmend64),
                               m256 = expected(Recalculation::MeshmendLaterEdition);
    // The arguments fill the placeholders in order: the post, its stored heading and tilt, then
    // the pair each of the three recalculations expects there.
    Add(level.levelPath,
        platform::FormatText(texts::kNormalsNeither,
                             {Num(x), Num(y), Num(int{latest->stored.heading}), Num(int{latest->stored.tilt}),
                              Num(int{l.heading}), Num(int{l.tilt}), Num(int{m64.heading}), Num(int{m64.tilt}),
                              Num(int{m256.heading}), Num(int{m256.tilt})}));
    result_.normals.push_back({level.level, level.levelPath + ": " + std::string(texts::kNormalsNone)});
  }

  // Texture ids of the fine levels, which name textures; the coarse levels' name far tiles.
  void CollectTextures(const TheaterLevel& level) {
    const terrain::LevelReader& reader = *level.reader;
    const terrain::PostFields& fields = terrain::FieldsOf(reader.Layout());
    const int side = reader.BlocksPerSide();
    // Several entries of a level can point to the same stored block. Remembering block addresses
    // reads each block once, and a post reported from it is placed at the first entry that names
    // it.
    std::set<const std::uint8_t*> seen;
    for (int b = 0; b < side * side; ++b) {
      const std::uint8_t* block = reader.Block(b);
      if (block == nullptr || !seen.insert(block).second) continue;
      for (int index = 0; index < terrain::kPostsPerBlock; ++index) {
        const std::uint32_t id = terrain::ReadTextureId(block + static_cast<std::size_t>(index) * fields.bytes, fields);
        if (level.level <= 2) {
          // emplace leaves an existing entry alone. As levels are checked from 0 up, the file
          // named for an id is that of the lowest level using it.
          textureUsers_.emplace(builder::FoldTextureId(id), level.levelPath);
        } else if (!farTileUse_.count(level.level) || id > farTileUse_[level.level].id) {
          // Turns block and post index into level coordinates. With side 4, block 6 and index 35
          // give x = 2 * 16 + 3 = 35 and y = 1 * 16 + 2 = 18.
          const int x = (b % side) * terrain::kBlockSide + index % terrain::kBlockSide;
          const int y = (b / side) * terrain::kBlockSide + index / terrain::kBlockSide;
          // Keeping the largest id is enough: if it lies inside farTiles.raw, so do the level's
          // smaller ones.
          farTileUse_[level.level] = {id, x, y, level.levelPath};
        }
      }
    }
  }

  // Takes the tile count from the size of farTiles.raw, and compares both the count stored in
  // farTiles.pal and the ids the coarse levels use with it.
  void CheckFarTiles() {
    std::error_code error;
    const bool rawThere = std::filesystem::exists(platform::FsPath(textures_.farTilesRaw), error);
    if (!rawThere) return;  // no build has made far tiles yet
    const std::uint64_t rawBytes = std::filesystem::file_size(platform::FsPath(textures_.farTilesRaw), error);
    if (error) {
      Add(textures_.farTilesRaw, platform::FormatText(texts::kTexturesUnreadable, {error.message()}));
      return;
    }
    // A cut tile makes any count wrong; that is the one fault to tell.
    if (rawBytes % 1024 != 0) {
      Add(textures_.farTilesRaw, platform::FormatText(texts::kFarTilesNotWhole, {Num(rawBytes)}));
      return;
    }
    const std::uint64_t tiles = rawBytes / 1024;
    const std::optional<std::vector<std::uint8_t>> pal = ReadWholeFile(textures_.farTilesPal);
    if (!pal) {
      Add(textures_.farTilesPal, platform::FormatText(texts::kFarTileCountMissing, {Num(tiles), textures_.farTilesRaw}));
    } else if (pal->size() < 1028) {
      Add(textures_.farTilesPal, platform::FormatText(texts::kFarTileCountShort, {Num(std::uint64_t{pal->size()})}));
    } else {
      const std::uint32_t count = terrain::ReadU32LE(pal->data() + 1024);
      if (count != tiles)
        Add(textures_.farTilesPal,
            platform::FormatText(texts::kFarTileCountWrong, {Num(std::uint64_t{count}), textures_.farTilesRaw, Num(tiles)}));
    }
    // Runs even when farTiles.pal is missing or wrong, since it needs only the raw file's count.
    // Ids start at 0, so with 3 tiles id 3 is already outside.
    for (const auto& [level, use] : farTileUse_)
      if (use.id >= tiles)
        Add(use.path, platform::FormatText(texts::kFarTileOutside, {Num(use.x), Num(use.y), Num(std::uint64_t{use.id}),
                                                                      textures_.farTilesRaw, Num(tiles)}));
  }

  // Follows each collected id to its texture record and from there to the archive member named
  // after it. With no ids collected, the texture files are not opened at all.
  void CheckThumbnails() {
    if (textureUsers_.empty()) return;
    builder::TextureSet set;
    std::string why;
    if (!builder::ReadTextureSet(textures_.textureBin, set, &why)) {
      Add(textures_.textureBin, platform::FormatText(texts::kTexturesUnreadable, {why}));
      return;
    }
    builder::TextureCatalogue catalogue;
    catalogue.RebuildCatalogue(set);
    builder::TextureArchive archive;
    if (!archive.OpenArchive(textures_.textureZip)) {
      Add(textures_.textureZip, std::string(texts::kArchiveUnreadable));
      return;
    }
    std::vector<std::uint8_t> member;
    for (const auto& [id, user] : textureUsers_) {
      const builder::TextureRecord* record = catalogue.FindTextureRecord(static_cast<std::int32_t>(id));
      if (record == nullptr) {
        Add(textures_.textureBin, platform::FormatText(texts::kNoTextureRecord, {Num(std::uint64_t{id}), user}));
        // Without a record there is no name to look up, so the thumbnail is not reported too.
        continue;
      }
      const std::string name = builder::ThumbnailMemberName(record->name);
      // Only whether the member can be read counts; its bytes are not examined, and the buffer is
      // reused for the next one.
      if (!archive.ReadArchiveMember(name, member))
        Add(textures_.textureZip,
            platform::FormatText(texts::kNoThumbnail, {name, record->name, Num(std::uint64_t{id}), user}));
    }
  }

  // The post with the largest far-tile id of one coarse level: the id, the post's place in level
  // coordinates and the level file to blame.
  struct FarTileUse {
    std::uint32_t id = 0;
    int x = 0;
    int y = 0;
    std::string path;
  };

  TheaterFiles files_;
  // Points into files_.levels, so files_ must stay unchanged while these are in use.
  std::vector<const TheaterLevel*> layoutMismatches_;
  TexturePaths textures_;
  TheaterCheck result_;
  std::map<std::uint32_t, std::string> textureUsers_;  ///< folded id, the first level file using it
  std::map<int, FarTileUse> farTileUse_;               ///< per coarse level, its largest far-tile id
};

}  // namespace

TheaterCheck CheckTheater(const std::string& dir) { return Checker(dir).Run(); }

}  // namespace scope
