#include "platform/private_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace mossgate::platform {
namespace {

Error failure(int error) {
  return {"The file could not be saved: " + std::system_category().message(error)};
}

/// The new file beside the target: closed and removed again unless it was
/// renamed into place.
class TemporaryFile {
public:
  // mkostemp opens with O_CREAT | O_EXCL, so a link planted under the name is
  // never followed, and the file is new and ours.
  explicit TemporaryFile(std::string path)
      : path_(std::move(path)), descriptor_(::mkostemp(path_.data(), O_CLOEXEC)),
        created_(descriptor_ >= 0) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile(TemporaryFile&&) = delete;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
    if (created_ && !renamed_) {
      ::unlink(path_.c_str());
    }
  }

  /// False with errno set when the file could not be created.
  [[nodiscard]] bool created() const { return created_; }

  /// Gives the file exactly `mode`, writes all of `text`, syncs it to disk and
  /// closes it; false with errno set on failure.
  bool fill(mode_t mode, std::string_view text) {
    if (::fchmod(descriptor_, mode) != 0) {
      return false;
    }
    while (!text.empty()) {
      const ssize_t written = ::write(descriptor_, text.data(), text.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        errno = written == 0 ? EIO : errno;
        return false;
      }
      text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(descriptor_) != 0) {
      return false;
    }
    return ::close(std::exchange(descriptor_, -1)) == 0;
  }

  /// Moves the file to `target`; false with errno set on failure.
  bool rename_to(const std::string& target) {
    renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
    return renamed_;
  }

private:
  std::string path_;
  int descriptor_ = -1;
  bool created_ = false;
  bool renamed_ = false;
};

/// Makes the rename itself durable. Best effort: the file is in place by now,
/// and some file systems (the document portal's among them) refuse to sync a
/// directory.
void sync_directory(const std::string& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

} // namespace

Result<void> write_private_file(const std::string& directory, const std::string& name,
                                std::string_view text) {
  TemporaryFile temporary(directory + "/.mossgate-save-XXXXXX");
  if (!temporary.created()) {
    return failure(errno);
  }
  // mkostemp's 0600 passes through the umask; the mode must be 0600 exactly.
  if (!temporary.fill(S_IRUSR | S_IWUSR, text) || !temporary.rename_to(directory + "/" + name)) {
    return failure(errno);
  }
  sync_directory(directory);
  return {};
}

} // namespace mossgate::platform
