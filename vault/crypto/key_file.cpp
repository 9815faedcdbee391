#include "crypto/key_file.h"

#include "crypto/sealed_box.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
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

std::string describe(const std::filesystem::path& file, const char* what, int error) {
  return std::string("Cannot ") + what + " the key file " + file.string() + ": " +
         std::strerror(error);
}

std::string folderOf(const std::filesystem::path& file) {
  return file.parent_path().string();
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777U));
  return text;
}

/** Where a missing key leaves data behind: say what to restore, and create nothing. */
std::string missingKeyMessage(const std::filesystem::path& file) {
  return "The key file " + file.filename().string() + " is missing from the data folder " +
         folderOf(file) +
         ", but the database there holds data sealed with it. Restore vault.key from the backup "
         "taken with vault.db; a new key could not open the stored secrets, so none is created.";
}

std::string otherKeyMessage(const std::filesystem::path& file) {
  return "The key file " + file.string() + " is not the key that sealed the data in the folder " +
         folderOf(file) + ". Restore the vault.key that belongs to this vault.db.";
}

Result<Bytes> readKey(const std::filesystem::path& file, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return fail(describe(file, "read", errno));
  if (!S_ISREG(info.st_mode))
    return fail("The key file " + file.string() + " is not a regular file.");
  // Anyone who can read the key can read every secret; anyone who can write
  // it can lock the vault. Fixing the mode is the owner's call, not ours.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return fail("The key file " + file.string() + " can be read or changed by other users (mode " +
                octal(info.st_mode) + "). Run chmod 600 " + file.string() + " and start again.");
  }
  Bytes key(SealedBox::keySize + 1);
  std::size_t got = 0;
  while (got < key.size()) {
    const ssize_t part = ::read(fd, key.data() + got, key.size() - got);
    if (part < 0 && errno == EINTR)
      continue;
    if (part < 0)
      return fail(describe(file, "read", errno));
    if (part == 0)
      break;
    got += static_cast<std::size_t>(part);
  }
  if (got != SealedBox::keySize)
    return fail("The key file " + file.string() + " must hold exactly 32 bytes.");
  key.resize(SealedBox::keySize);
  return key;
}

/** The key as found on disk, judged against what the database recorded. */
Result<Bytes> proveKey(const std::filesystem::path& file, int fd, const KeyRecord& record) {
  auto key = readKey(file, fd);
  if (!key)
    return key;
  if (record.check) {
    const Bytes check = keyCheckValue(key.value());
    if (check.size() != record.check->size() ||
        CRYPTO_memcmp(check.data(), record.check->data(), check.size()) != 0) {
      return fail(otherKeyMessage(file));
    }
  } else if (record.holdsData && record.opensStoredData && !record.opensStoredData(key.value())) {
    return fail(otherKeyMessage(file));
  }
  return key;
}

Status syncFolder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) {
    return fail("Cannot sync the data folder " + folder.string() + ": " + std::strerror(errno));
  }
  return {};
}

Result<Bytes> createKey(const std::filesystem::path& file, int fd, RandomSource& random) {
  const Bytes key = random.bytes(SealedBox::keySize);
  // fchmod because the umask may have taken bits off the mode open() was given
  // (or, with a strange umask, the owner's own read bit).
  const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                       ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                       ::fsync(fd) == 0;
  if (!written) {
    const std::string message = describe(file, "write", errno);
    ::unlink(file.c_str());
    return fail(message);
  }
  // The file's own fsync does not make its name durable: without syncing the
  // folder a crash can lose the entry while the database already relies on it.
  if (auto synced = syncFolder(file.has_parent_path() ? file.parent_path() : "."); !synced) {
    ::unlink(file.c_str());
    return fail(synced.error());
  }
  return key;
}

} // namespace

Result<Bytes> loadVaultKey(const std::filesystem::path& file, const KeyRecord& record,
                           RandomSource& random) {
  {
    const FileDescriptor existing(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (existing.get() >= 0)
      return proveKey(file, existing.get(), record);
    if (errno != ENOENT)
      return fail(describe(file, "open", errno));
  }
  if (record.check || record.holdsData)
    return fail(missingKeyMessage(file));

  // O_EXCL: two services starting at once must not each write their own key.
  const FileDescriptor created(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (created.get() < 0) {
    const int error = errno;
    if (error == EEXIST) {
      const FileDescriptor theirs(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
      if (theirs.get() >= 0)
        return proveKey(file, theirs.get(), record);
    }
    return fail(describe(file, "create", error));
  }
  return createKey(file, created.get(), random);
}

} // namespace mossgate::vault
