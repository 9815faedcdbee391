// Cross-origin rules. The UI runs on the host's application-local origin (or,
// on a development machine, the Vite dev server) and calls the service cross-origin with the
// methods GET, POST, DELETE and the headers Content-Type and Authorization.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mossgate::vault {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class CorsPolicy {
public:
  explicit CorsPolicy(std::vector<std::string> allowedOrigins);

  /**
   * The origins allowed when none are added: the host's, and in emulator mode
   * the UI dev server's too (a released service has no business with a page
   * that any program on a user's machine can serve on that port).
   */
  static std::vector<std::string> defaultOrigins(bool emulatorMode);

  [[nodiscard]] bool allows(const std::string& origin) const;
  /** Headers for any answer to a request from `origin` (none for others). */
  [[nodiscard]] HeaderList answerHeaders(const std::string& origin) const;
  /** Extra headers for the answer to a preflight from an allowed origin. */
  [[nodiscard]] static HeaderList preflightHeaders();

private:
  std::vector<std::string> allowed_;
};

} // namespace mossgate::vault
