/*
 * Exercises loadVaultKey against real files in a scratch folder. The outcome depends on two
 * inputs: the key file, with its size and permission bits, and the KeyRecord that tells what the
 * database knows about its key. A new key may be made only when neither a file nor a trace of
 * earlier data exists; otherwise the file must match the record or the load is refused.
 */
#include "crypto/key_file.h"
#include "crypto/sealed_box.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace mossgate::vault {
namespace {

class KeyFileTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep test processes that run side by side out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() /
          ("mossgate-key-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that crashed before TearDown may have left a key behind, which would turn a "no key
    // file" case into a different one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "vault.key";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The temporary stream closes at the end of its statement, so the bytes are on file before the
  // mode changes. chmod sets the mode exactly, whereas the mode of a newly created file is cut by
  // the umask.
  void writeKey(const Bytes& key, mode_t mode = 0600) const {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(key.data()), static_cast<std::streamsize>(key.size()));
    ::chmod(file.c_str(), mode);
  }

  std::filesystem::path dir;
  std::filesystem::path file;
  OsRandom random;
  // Parentheses matter here: they ask for keySize bytes of value 1, where braces could be read as
  // a list of two bytes.
  const Bytes ours = Bytes(SealedBox::keySize, 1);
  const Bytes theirs = Bytes(SealedBox::keySize, 2);
};

TEST_F(KeyFileTest, CreatesAKeyForAnEmptyDatabaseOwnerOnlyWhateverTheUmask) {
  // With the umask cleared, 0600 can only come from the code under test. The umask belongs to the
  // whole process, so it is restored before an assertion can leave the test.
  const mode_t previous = ::umask(0);
  const auto created = loadVaultKey(file, {}, random);
  ::umask(previous);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(created.value().size(), 32U);

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0600U);

  // Plays the second start: the database now holds data and the key's check value, so the same
  // file must yield the same key.
  KeyRecord recorded;
  recorded.check = keyCheckValue(created.value());
  recorded.holdsData = true;
  const auto again = loadVaultKey(file, recorded, random);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again.value(), created.value());
}

TEST_F(KeyFileTest, RefusesWhatWouldLeaveStoredSecretsUnreadable) {
  struct Case {
    const char* name;
    std::optional<Bytes> fileKey; // none: no key file
    mode_t mode;
    // The braces below fill the check value, holdsData, and a function that tells whether a key
    // opens the stored data.
    KeyRecord record;
    std::vector<std::string> message; // all of these, in the refusal
  };
  const std::string folder = dir.string();
  const std::vector<Case> cases = {
      {"missing key over a recorded check value",
       std::nullopt,
       0600,
       {keyCheckValue(ours), false, {}},
       {"vault.key", folder, "Restore"}},
      {"missing key over accounts from before check values",
       std::nullopt,
       0600,
       {std::nullopt, true, {}},
       {"vault.key", folder}},
      {"another key than the recorded one",
       theirs,
       0600,
       {keyCheckValue(ours), true, {}},
       {"vault.key", folder, "not the key"}},
      {"a key that does not open data from before check values",
       theirs,
       0600,
       {std::nullopt, true, [&](const Bytes& key) { return key == ours; }},
       {"vault.key", "not the key"}},
      {"readable by the group",
       ours,
       0640,
       {keyCheckValue(ours), true, {}},
       {"vault.key", "chmod 600", "0640"}},
      {"readable by others", ours, 0604, {}, {"chmod 600"}},
      {"writable by the group", ours, 0620, {}, {"chmod 600"}},
      {"a key of the wrong size", Bytes(31, 1), 0600, {}, {"32 bytes"}},
  };
  for (const Case& c : cases) {
    // Without this, a row that has no key file would find the one written for the row before.
    std::filesystem::remove(file);
    if (c.fileKey)
      writeKey(*c.fileKey, c.mode);
    const auto loaded = loadVaultKey(file, c.record, random);
    ASSERT_FALSE(loaded) << c.name;
    for (const std::string& part : c.message)
      EXPECT_NE(loaded.error().message.find(part), std::string::npos)
          << c.name << ": " << loaded.error().message;
    // A refusal never makes a key of its own.
    EXPECT_EQ(std::filesystem::exists(file), c.fileKey.has_value()) << c.name;
  }
}

TEST_F(KeyFileTest, AcceptsTheKeyThatBelongsToTheData) {
  struct Case {
    const char* name;
    KeyRecord record;
  };
  // The last record is empty yet a file exists, so the key must be adopted and not replaced by a
  // new one.
  const std::vector<Case> cases = {
      {"matching check value", {keyCheckValue(ours), true, {}}},
      {"data from before check values that the key opens",
       {std::nullopt, true, [&](const Bytes& key) { return key == ours; }}},
      {"an empty database adopts the key file it finds", {}},
  };
  writeKey(ours);
  for (const Case& c : cases) {
    const auto loaded = loadVaultKey(file, c.record, random);
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.error().message;
    EXPECT_EQ(loaded.value(), ours) << c.name;
  }
}

} // namespace
} // namespace mossgate::vault
