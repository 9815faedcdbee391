/*
 * Checks how read_command_line maps arguments to a Launch value or an error text, and that the
 * usage text names both long options. The arguments are listed without the program name, so an
 * empty list asks for the window.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

TEST(CommandLine, NamesWhatTheArgumentsAskFor) {
  const std::pair<std::vector<std::string>, Launch> cases[] = {
      {{}, Launch::Window},
      {{"--help"}, Launch::Help},
      {{"-h"}, Launch::Help},
      {{"--version"}, Launch::Version},
  };
  for (const auto& [args, launch] : cases) {
    const auto read = read_command_line(args);
    // Stops the test here on an error, before value() is read from a result without one.
    ASSERT_TRUE(read.ok()) << (args.empty() ? "" : args.front());
    EXPECT_EQ(read.value(), launch) << (args.empty() ? "" : args.front());
  }
}

TEST(CommandLine, RefusesWhatItDoesNotKnowByName) {
  // An option must match whole, so --version=2 is unknown, and a known option refuses company.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--verbose"}, "unknown option --verbose"},
      {{"--version=2"}, "unknown option --version=2"},
      {{"otpauth://totp/x"}, "unexpected argument otpauth://totp/x"},
      {{"--version", "--help"}, "--version comes alone"},
      {{"-h", "x"}, "-h comes alone"},
  };
  for (const auto& [args, message] : cases) {
    const auto read = read_command_line(args);
    ASSERT_FALSE(read.ok()) << message;
    EXPECT_EQ(read.error(), message);
  }
}

TEST(CommandLine, UsageListsEveryOptionItReads) {
  for (const char* option : {"--help", "--version"})
    EXPECT_NE(usage().find(option), std::string::npos) << option;
}

} // namespace
} // namespace mossgate::app
