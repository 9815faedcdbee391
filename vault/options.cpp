/*
 * Turns the command line into a checked Options value, or an error that names the flag at fault.
 * parseOptions hands each flag to apply, which checks that value alone and writes it into Options.
 * Rules that involve several flags run only after all have been read, because flags may come in
 * any order. An empty string in Options means "not given", and a non-empty emulatorOrigin switches
 * on emulator mode, which accepts unsigned tokens and therefore confines the service to loopback
 * names. The default data folder is worked out last, from the environment.
 */
#include "options.h"

#include "core/flag_reader.h"
#include "core/http_url.h"
#include "http/cors.h"
#include "store/open_store.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace mossgate::vault {
namespace {

// Accepts text only if the whole of it is a decimal number within low and high, both included.
// from_chars skips no spaces and takes no leading plus, so " 5" and "+5" are refused, as is empty
// text.
std::optional<int> parseInt(const std::string& text, int low, int high) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr stops at the first character that is not a digit, so "30s" parses as 30 but leaves ptr
  // short of end and is refused. A number too large for int sets ec.
  if (ec != std::errc() || ptr != end || value < low || value > high)
    return std::nullopt;
  return value;
}

/** "http://host[:port]" with nothing after the authority. */
bool isHttpOrigin(const std::string& text) {
  const std::string scheme = "http://";
  if (text.rfind(scheme, 0) != 0 || text.size() == scheme.size())
    return false;
  return text.find_first_of("/?#@ ", scheme.size()) == std::string::npos;
}

// The empty check is needed because find_first_not_of finds nothing in an empty string, which
// would then pass.
bool isApiKey(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                "0123456789-_") == std::string::npos;
}

/** HOST:PORT of `flag` into `host` and `port`. */
Status applyListen(const std::string& flag, const std::string& value, std::string& host,
                   int& port) {
  // The last colon separates the port, since an IPv6 host contains colons itself: "[::1]:4317"
  // splits into "[::1]" and "4317".
  const auto colon = value.rfind(':');
  // A colon at position 0 means an empty host, which is refused here; for the metrics listener an
  // empty host would mean that none was asked for.
  if (colon == std::string::npos || colon == 0)
    return fail(flag + " needs HOST:PORT, got \"" + value + "\"");
  // Port 0 is out of range, so it stays free to mean "no metrics listener" in Options.
  const auto number = parseInt(value.substr(colon + 1), 1, 65535);
  if (!number)
    return fail(flag + " needs a port from 1 to 65535, got \"" + value + "\"");
  // Both outputs are written only once the port has proved valid, so a refused value leaves the
  // earlier host and port as they were.
  host = value.substr(0, colon);
  // "[::1]:4317" is how an IPv6 address is written beside a port.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  port = *number;
  return {};
}

/** The host of a Host header's value: "[::1]:8443" → "::1", "localhost:80" → "localhost". */
std::string hostOfName(const std::string& name) {
  // For "[::1]:8443" the closing bracket is at index 4, so three characters are taken from index
  // 1, giving "::1". An IPv6 address without brackets is cut at its first colon: "::1" yields an
  // empty host, which isLoopbackHost refuses.
  if (name.starts_with('['))
    return name.substr(1, name.find(']') - 1);
  return name.substr(0, name.find(':'));
}

/** A name as it stands in a Host header: a host name or address, and maybe ":PORT". */
bool isHostName(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                "0123456789-.:[]") == std::string::npos;
}

/** 127.0.0.0/8, ::1 (or 127.0.0.0/8 mapped into IPv6), or the name localhost. */
bool isLoopbackHost(const std::string& host) {
  // Names are compared without regard to case, so "LocalHost" counts too. No name is resolved: any
  // name other than localhost is refused, even if it points at 127.0.0.1.
  std::string lower = host;
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "localhost")
    return true;
  // Sized for IPv6. inet_pton fills just the first four bytes for an IPv4 address, in network
  // order, so bytes[0] is the first octet: 127 for 127.0.0.1.
  std::array<unsigned char, 16> bytes{};
  if (::inet_pton(AF_INET, host.c_str(), bytes.data()) == 1)
    return bytes[0] == 127;
  if (::inet_pton(AF_INET6, host.c_str(), bytes.data()) != 1)
    return false;
  constexpr std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  constexpr std::array<unsigned char, 12> v4Mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return bytes == loopback ||
         (std::equal(v4Mapped.begin(), v4Mapped.end(), bytes.begin()) && bytes[12] == 127);
}

// The flags readFlags is told about. Each needs a branch in apply, which returns success without
// storing anything for a flag it does not recognise. --help and --version are absent because
// parseOptions deals with them separately.
constexpr std::array knownFlags = {"--listen",
                                   "--data",
                                   "--database",
                                   "--project",
                                   "--api-key",
                                   "--identity-emulator",
                                   "--allow-origin",
                                   "--token-cache-seconds",
                                   "--identity-certificates",
                                   "--identity-endpoint",
                                   "--public-host",
                                   "--trusted-proxy",
                                   "--metrics-listen",
                                   "--max-accounts"};

/** An https URL, or an http one on this machine: what the identity provider's addresses may be. */
Status applyIdentityUrl(const std::string& flag, const std::string& value, std::string& out) {
  const auto url = parseHttpUrl(value);
  if (!url || (url.value().scheme == "http" && !isLoopbackHost(url.value().host))) {
    return fail(flag +
                " needs an https URL (http only for a loopback host such as "
                "http://127.0.0.1:9443), got \"" +
                value + "\"");
  }
  // Kept as text and parsed again at startup, where main takes the result without checking it;
  // that relies on this function having accepted the value.
  out = value;
  return {};
}

// Checks one flag's value and stores it. Single values are overwritten, while --allow-origin,
// --public-host and --trusted-proxy append to their lists. Nothing here may depend on another
// flag, which might not have been read yet.
Status apply(const std::string& flag, const std::string& value, Options& options) {
  if (flag == "--listen")
    return applyListen(flag, value, options.host, options.port);
  if (flag == "--metrics-listen")
    return applyListen(flag, value, options.metricsHost, options.metricsPort);
  if (flag == "--data") {
    // An empty folder would later be taken for "not given" and quietly replaced by the default
    // one.
    if (value.empty())
      return fail("--data needs a folder");
    options.dataDir = value;
  } else if (flag == "--database") {
    if (!isPostgresUri(value))
      return fail("--database needs a PostgreSQL URI such as postgresql://host/database");
    options.databaseUri = value;
  } else if (flag == "--project") {
    if (value.empty())
      return fail("--project needs an identity project id");
    options.projectId = value;
  } else if (flag == "--api-key") {
    if (!isApiKey(value))
      return fail("--api-key needs a web API key (letters, digits, - and _)");
    options.apiKey = value;
  } else if (flag == "--identity-emulator") {
    if (!isHttpOrigin(value)) {
      return fail("--identity-emulator needs an http origin such as http://127.0.0.1:9099");
    }
    options.emulatorOrigin = value;
  } else if (flag == "--allow-origin") {
    if (value.empty())
      return fail("--allow-origin needs an origin");
    options.allowedOrigins.push_back(value);
  } else if (flag == "--public-host") {
    if (!isHostName(value))
      return fail("--public-host needs a host name such as vault.example.org, got \"" + value +
                  "\"");
    options.publicHosts.push_back(value);
  } else if (flag == "--trusted-proxy") {
    auto range = AddressRange::parse(value);
    if (!range)
      return fail("--trusted-proxy needs an address or a CIDR range such as 192.0.2.0/24, got \"" +
                  value + "\"");
    options.trustedProxies.push_back(*range);
  } else if (flag == "--token-cache-seconds") {
    // 0 makes the gate ask the provider about every token and gives up its outage grace. The upper
    // limit bounds how long a deleted or disabled user can still be accepted from the cache.
    const auto seconds = parseInt(value, 0, 30);
    if (!seconds)
      return fail("--token-cache-seconds needs a whole number from 0 to 30");
    options.tokenCacheSeconds = *seconds;
  } else if (flag == "--max-accounts") {
    // The lower bound also matters to main, which casts this to std::size_t: a negative number
    // would turn into an enormous limit.
    const auto count = parseInt(value, 1, 1'000'000);
    if (!count)
      return fail("--max-accounts needs a whole number from 1 to 1000000");
    options.maxAccounts = *count;
  } else if (flag == "--identity-certificates") {
    return applyIdentityUrl(flag, value, options.identityCertificates);
  } else if (flag == "--identity-endpoint") {
    return applyIdentityUrl(flag, value, options.identityEndpoint);
  }
  return {};
}

} // namespace

// The defaults in this text are written out by hand and must be kept in step with the initial
// values in Options. It ends with a newline because main prints the usage of the other commands
// straight after it.
std::string usage() {
  return R"(Usage: mossgate-vault [options]

The Mossgate vault service: the HTTP API under /api that the desktop client uses.

Options:
  --listen HOST:PORT         where to listen (default 127.0.0.1:4317)
  --data DIR                 folder of the database and the key file vault.key
                             (default $XDG_DATA_HOME/mossgate-vault)
  --database URI             keep the data in PostgreSQL (postgresql://…) instead of
                             DIR/vault.db; every instance on one database shares
                             one vault.key
  --project ID               identity project id; tokens must be issued for it (required)
  --api-key KEY              the project's web API key (required without --identity-emulator)
  --identity-emulator URL    use the Firebase Authentication emulator at URL, which also
                             makes the emulator's unsigned tokens acceptable; then
                             --listen must name a loopback address
  --allow-origin ORIGIN      allow cross-origin requests from ORIGIN; repeatable, added to
                             mossgate://localhost (and, with --identity-emulator, the UI
                             development server http://localhost:5173)
  --public-host NAME         a name the service is reached by, as clients send it in Host
                             (vault.example.org, or NAME:PORT); repeatable. Requests for
                             other names get 421; the loopback names with the --listen
                             port are always answered
  --trusted-proxy CIDR       a reverse proxy whose X-Forwarded-For is believed, such as
                             127.0.0.1 or 10.1.0.0/16; repeatable. Clients are then told
                             apart by the address their nearest untrusted hop had
  --metrics-listen HOST:PORT serve GET /metrics (Prometheus text format) there; off unless
                             given. Keep it where only your monitoring reaches it
  --token-cache-seconds N    how long a token check is reused, 0 to 30 (default 30)
  --max-accounts N           how many accounts one person may own, 1 to 1000000
                             (default 1000); an account is shared with 50 people at most
  --identity-certificates URL
                             where the provider publishes the certificates of the keys
                             that sign its tokens (default https://www.googleapis.com/robot/
                             v1/metadata/x509/securetoken@system.gserviceaccount.com)
  --identity-endpoint URL    stands in for https://identitytoolkit.googleapis.com (the
                             default), the provider's REST interface; both URLs https, or
                             http on a loopback host, and neither with --identity-emulator
  --help                     show this text
  --version                  print the version
)";
}

// Returns either complete, consistent options or, for --help and --version, options with that one
// request to act on; main must test help and version before it uses anything else.
Result<Options> parseOptions(const std::vector<std::string>& args,
                             const std::function<std::string(const char*)>& environment) {
  Options options;
  // Answered like --help wherever it stands, before any other flag is checked.
  if (std::ranges::find(args, "--version") != args.end()) {
    options.version = true;
    // Returned before the required flags are checked, so projectId and the rest may be empty.
    return options;
  }
  const auto read = readFlags(args, knownFlags, [&options](const auto& flag, const auto& value) {
    return apply(flag, value, options);
  });
  if (!read)
    return fail(read.error());
  if (read.value() == FlagsRead::Help) {
    options.help = true;
    return options;
  }

  if (options.projectId.empty())
    return fail("--project is required");
  // The defaults depend on the mode, so they can be chosen only now that --identity-emulator has
  // or has not been seen. They go first, followed by the origins given as flags.
  auto origins = CorsPolicy::defaultOrigins(!options.emulatorOrigin.empty());
  origins.insert(origins.end(), options.allowedOrigins.begin(), options.allowedOrigins.end());
  options.allowedOrigins = std::move(origins);
  if (options.emulatorOrigin.empty() && options.apiKey.empty()) {
    return fail("--api-key is required unless --identity-emulator is given");
  }
  if (!options.emulatorOrigin.empty() &&
      !(options.identityCertificates.empty() && options.identityEndpoint.empty())) {
    return fail("--identity-emulator is the whole identity provider: its tokens are unsigned and "
                "it answers lookups itself, so --identity-certificates and --identity-endpoint "
                "cannot go with it");
  }
  // Anyone who can reach the service could forge an unsigned token.
  if (!options.emulatorOrigin.empty() && !isLoopbackHost(options.host)) {
    return fail("--identity-emulator makes unsigned tokens acceptable, so --listen must name a "
                "loopback address (127.x.x.x, ::1 or localhost), not \"" +
                options.host + "\"");
  }
  // Nor may a page under another name that resolves here.
  for (const auto& name : options.publicHosts) {
    // isLoopbackHost expects a bare host, so the port and brackets come off first:
    // "localhost:8080" is judged as "localhost".
    if (!options.emulatorOrigin.empty() && !isLoopbackHost(hostOfName(name))) {
      return fail("--identity-emulator makes unsigned tokens acceptable, so --public-host must "
                  "name this machine's loopback (localhost, 127.x.x.x or [::1]), not \"" +
                  name + "\"");
    }
  }
  // Needed even with --database, since vault.key is kept in this folder.
  if (options.dataDir.empty()) {
    const std::string xdg = environment("XDG_DATA_HOME");
    const std::string home = environment("HOME");
    if (xdg.empty() && home.empty())
      return fail("--data is required when HOME is not set");
    // An empty XDG_DATA_HOME counts as unset. With HOME=/home/user alone the folder is
    // /home/user/.local/share/mossgate-vault; with XDG_DATA_HOME=/srv/data it is
    // /srv/data/mossgate-vault, whatever HOME says.
    options.dataDir =
        std::filesystem::path(xdg.empty() ? home + "/.local/share" : xdg) / "mossgate-vault";
  }
  return options;
}

} // namespace mossgate::vault
