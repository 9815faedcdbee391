// Command-line flags of mossgate-vault.
#pragma once

#include "core/address_range.h"
#include "core/result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mossgate::vault {

struct Options {
  std::string host = "127.0.0.1";
  int port = 4317;
  std::filesystem::path dataDir;
  std::string databaseUri; // set: PostgreSQL instead of the SQLite file in dataDir
  std::string projectId;
  std::string apiKey;
  std::string emulatorOrigin;              // set: emulator mode
  std::string identityCertificates;        // "" for Google's; never with emulatorOrigin
  std::string identityEndpoint;            // "" for Google's; never with emulatorOrigin
  std::vector<std::string> allowedOrigins; // the defaults of the mode, then --allow-origin
  std::vector<std::string> publicHosts;
  std::vector<AddressRange> trustedProxies;
  std::string metricsHost; // empty: no metrics listener
  int metricsPort = 0;
  int tokenCacheSeconds = 30;
  int maxAccounts = 1000; // own accounts per person
  bool help = false;
  bool version = false;
};

/** The usage text printed by --help. */
std::string usage();

/** Parses argv; `environment` supplies XDG_DATA_HOME and HOME for the default data folder. */
Result<Options> parseOptions(const std::vector<std::string>& args,
                             const std::function<std::string(const char*)>& environment);

} // namespace mossgate::vault
