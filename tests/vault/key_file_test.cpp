#include "crypto/key_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace mossgate::vault {
namespace {

class KeyFileTest : public testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("mossgate-key-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  OsRandom random;
};

TEST_F(KeyFileTest, CreatesA256BitKeyReadableByTheOwnerOnlyAndKeepsIt) {
  const auto file = dir / "vault.key";
  const auto created = loadOrCreateKey(file, random);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(created.value().size(), 32U);

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0600U);

  const auto again = loadOrCreateKey(file, random);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), created.value());
}

TEST_F(KeyFileTest, RefusesAKeyFileOfTheWrongSize) {
  const auto file = dir / "vault.key";
  std::ofstream(file) << "too short";
  const auto loaded = loadOrCreateKey(file, random);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().message.find("32 bytes"), std::string::npos);
}

} // namespace
} // namespace mossgate::vault
