#pragma once
// The file operations the list editing needs, behind one small interface so that tests
// can make any of them fail; DiskListFiles is the real one.

#include <cstddef>
#include <string>
#include <string_view>

namespace listupdate {

/// Success, or the errno value of the failure.
struct FileResult {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

class ListFiles {
 public:
  virtual ~ListFiles() = default;
  /// The file an edit of `path` replaces: `path` itself (whether or not it exists), or the
  /// file its symbolic link, or chain of links, names, a relative link taken from the
  /// directory of the link that holds it; so the link stays a link and its file gets the
  /// edit. ENOENT for a dangling link, ELOOP for a cycle, `target` then naming where the
  /// chain broke off.
  virtual FileResult ResolveLinks(const std::string& path, std::string& target) = 0;
  /// Reads the whole file into `bytes`. EFBIG when it holds more than `maxBytes`.
  virtual FileResult ReadWhole(const std::string& path, std::size_t maxBytes, std::string& bytes) = 0;
  /// Creates `path` anew (whatever had that name, a link included, is removed first, so
  /// nothing is written through it), writes `bytes` and syncs them to disk. The new file
  /// gets the permission bits of `modelPath` when that exists.
  virtual FileResult WriteSynced(const std::string& path, std::string_view bytes,
                                 const std::string& modelPath) = 0;
  /// Renames `from` over `to` in one step and syncs the directory: `to` names either the
  /// old file or the new one at every moment.
  virtual FileResult ReplaceWith(const std::string& from, const std::string& to) = 0;
  /// Removes `path` if it exists; failures are ignored (used only to tidy up).
  virtual void Remove(const std::string& path) = 0;
};

/// POSIX files.
class DiskListFiles final : public ListFiles {
 public:
  FileResult ResolveLinks(const std::string& path, std::string& target) override;
  FileResult ReadWhole(const std::string& path, std::size_t maxBytes, std::string& bytes) override;
  FileResult WriteSynced(const std::string& path, std::string_view bytes,
                         const std::string& modelPath) override;
  FileResult ReplaceWith(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
};

}  // namespace listupdate
