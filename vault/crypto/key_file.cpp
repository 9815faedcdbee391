#include "crypto/key_file.h"

#include "crypto/sealed_box.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mossgate::vault {
namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

private:
  int fd_;
};

std::string describe(const std::filesystem::path& file, const char* what) {
  return std::string("Cannot ") + what + " the key file " + file.string() + ": " +
         std::strerror(errno);
}

Result<Bytes> readKey(const std::filesystem::path& file) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    return fail(describe(file, "open"));
  Bytes key(SealedBox::keySize + 1);
  const ssize_t got = ::read(fd.get(), key.data(), key.size());
  if (got != static_cast<ssize_t>(SealedBox::keySize)) {
    return fail("The key file " + file.string() + " must hold exactly 32 bytes.");
  }
  key.resize(SealedBox::keySize);
  return key;
}

} // namespace

Result<Bytes> loadOrCreateKey(const std::filesystem::path& file, RandomSource& random) {
  // O_EXCL: two services starting at once must not each write their own key.
  const FileDescriptor fd(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (fd.get() < 0) {
    if (errno == EEXIST)
      return readKey(file);
    return fail(describe(file, "create"));
  }
  const Bytes key = random.bytes(SealedBox::keySize);
  if (::write(fd.get(), key.data(), key.size()) != static_cast<ssize_t>(key.size()) ||
      ::fsync(fd.get()) != 0) {
    const std::string message = describe(file, "write");
    ::unlink(file.c_str());
    return fail(message);
  }
  return key;
}

} // namespace mossgate::vault
