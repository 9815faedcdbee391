// The HTTP front in-process with small bounds, so that deadlines, places and
// queues show in milliseconds: a real server on a loopback port, real sockets,
// a real store, and an identity provider that can be held to keep workers busy.
// The API tests run the same against the built service with its real bounds.
#include "http/http_server.h"
#include "scripted_certificates.h"
#include "store/sqlite/sqlite_store.h"
#include "test_signer.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mossgate::vault {
namespace {

using namespace std::chrono_literals;
using Clocked = std::chrono::steady_clock;

/** Answers every lookup with one verified user, but only while it is open. */
class HeldProvider final : public IdentityProvider {
public:
  // Counts the caller before it waits, so a test can tell that a request has reached the provider
  // and is held there. The wait gives up the lock, so several workers can be held at once.
  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    return IdentityUser{"uid-1", "a@example.com", true};
  }
  // Succeeds at once, even while lookups are held.
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }

  void hold() {
    const std::lock_guard lock(mutex_);
    open_ = false;
  }
  void release() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits up to two seconds until `count` lookups in all have started. The count is never reset,
  // so it includes those already answered. It shares one condition with the held lookups, which is
  // why the notifications go to all waiters.
  bool awaitEntered(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 2s, [&] { return entered_ >= count; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int entered_ = 0;
};

/** An unsigned token of the emulator's kind for project "p". */
std::string token() {
  // The project matches the one the fixture's gate is set up for, and the claims are made for the
  // present time.
  return unsignedToken(validClaims("p", SystemClock().nowMs()));
}

/** A blocking loopback client, optionally from another 127.x address. */
class Client {
public:
  // Binding before connecting sets the address the server sees, so one test can act as several
  // clients. The local port stays 0, which lets the kernel choose one.
  explicit Client(int port, const char* from = "127.0.0.1")
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // Succeeds once the kernel has queued the connection, which can be before the server accepts
    // it.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { ::close(fd_); }

  [[nodiscard]] bool connected() const { return connected_; }
  // MSG_NOSIGNAL keeps a write to a connection the server has closed from ending the test process
  // with SIGPIPE. The result is dropped because the tests judge by what they read.
  void send(std::string_view data) const {
    (void)::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
  }
  /** What arrives until the server closes or `wait` passes; closed() says which. */
  std::string readFor(std::chrono::milliseconds wait) {
    std::string got;
    const auto until = Clocked::now() + wait;
    while (!closed_ && Clocked::now() < until) {
      pollfd ready{fd_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clocked::now());
      // The time left is kept from going below zero, since a negative timeout would make poll()
      // wait without end. Running out of time leaves closed_ false.
      if (::poll(&ready, 1, static_cast<int>(std::max(left.count(), 0L))) <= 0)
        break;
      std::array<char, 4096> buffer{};
      const auto n = ::recv(fd_, buffer.data(), buffer.size(), 0);
      // Zero is an orderly close and a negative result an error such as a reset. Both count as
      // closed.
      if (n <= 0)
        closed_ = true;
      else
        got.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return got;
  }
  /** Reads until `count` answers' heads have arrived (bodies are short), or `wait` passes. */
  std::string answers(std::size_t count, std::chrono::milliseconds wait = 2s) {
    std::string got;
    const auto until = Clocked::now() + wait;
    while (Clocked::now() < until && !closed_) {
      got += readFor(50ms);
      std::size_t heads = 0;
      // Counts status lines, so several answers arriving in one read are told apart.
      for (auto at = got.find("HTTP/1.1 "); at != std::string::npos;
           at = got.find("HTTP/1.1 ", at + 1))
        ++heads;
      // A head can arrive before its body. The JSON bodies end in "}", so this waits for the last
      // one too. An answer without such a body takes the full `wait`.
      if (heads >= count && got.ends_with("}"))
        break;
    }
    return got;
  }
  [[nodiscard]] bool closed() const { return closed_; }

private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

class HttpServerTest : public testing::Test {
protected:
  // The order matters: held lookups are let go first, so that workers can finish; stop() then lets
  // run() return and the thread be joined. Only then do the server and the store it works on go
  // away. The checks allow for a test that failed before the server started.
  void TearDown() override {
    provider.release();
    if (server)
      server->stop();
    if (runner.joinable())
      runner.join();
    server.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }

  // Builds the store, the API on it and the server, then runs the server on its own thread. A test
  // sets `proxies` before calling this, because the settings take them here.
  void start(ServerLimits limits) {
    dir = std::filesystem::temp_directory_path() /
          ("mossgate-http-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::move(sqlite::SqliteStore::open(dir / "vault.db")).value();
    api.emplace(*store, box, clock, random, provider);
    ServerSettings settings;
    // Port 0 lets the kernel choose a free one, which is read back after bind().
    settings.port = 0;
    settings.publicHosts = {"x"};
    settings.trustedProxies = proxies;
    settings.limits = limits;
    server = std::make_unique<HttpServer>(*api, gate, settings);
    // Bound before the thread starts, so the port is known and clients can connect even if run()
    // has not begun.
    ASSERT_TRUE(server->bind());
    port = server->port();
    runner = std::thread([this] { server->run(); });
  }

  // The Host is the one public name in the settings. `extra` holds whole header lines, each with
  // its own line end.
  static std::string get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
  }
  static std::string signedIn(const std::string& path, const std::string& extra = "") {
    return get(path, "Authorization: Bearer " + token() + "\r\n" + extra);
  }

  // Declared in the order they need each other: the box takes the random source, the keys take the
  // certificates and the clock, and the gate takes the provider, the keys and the clock.
  OsRandom random;
  SystemClock clock;
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
  HeldProvider provider;
  ScriptedCertificates certificates;
  PublishedKeys keys{certificates, clock};
  TokenGate gate{provider, keys, clock, {"p", true, 0}};
  std::filesystem::path dir;
  std::unique_ptr<sqlite::SqliteStore> store;
  std::optional<VaultApi> api;
  std::unique_ptr<HttpServer> server;
  std::thread runner;
  int port = 0;
  std::vector<AddressRange> proxies;
};

TEST_F(HttpServerTest, ClosesARequestStillArrivingAtItsDeadline) {
  ServerLimits limits;
  // Short enough to test quickly, and six times the 50 ms between two bytes, so several bytes
  // arrive within it.
  limits.requestDeadline = 300ms;
  start(limits);
  struct Case {
    const char* name;
    std::string opening;
    std::string dribble; // one byte every 50 ms
  };
  // The announced body of 9,000 bytes would take 450 seconds at this pace, so it cannot be
  // complete before the deadline.
  const std::vector<Case> cases = {
      {"an idle connection", "", ""},
      {"a head one byte at a time", "GET /api/auth/me HTTP/1.1\r\nX-Slow: ", "a"},
      {"a body one byte at a time",
       "POST /api/auth/logout HTTP/1.1\r\nContent-Length: 9000\r\n\r\n", "a"},
  };
  for (const auto& [name, opening, dribble] : cases) {
    Client client(port);
    const auto started = Clocked::now();
    client.send(opening);
    // The three-second bound ends the loop if the server never closes, and the check after it then
    // fails.
    while (!client.closed() && Clocked::now() - started < 3s) {
      // Sets the pace of one byte every 50 ms and also notices the close.
      client.readFor(50ms);
      client.send(dribble);
    }
    const auto took = Clocked::now() - started;
    EXPECT_TRUE(client.closed()) << name;
    // The lower bound is a little under 300 ms, because the clock here starts after the connection
    // was made. The upper one rules out a deadline that each new byte would renew.
    EXPECT_GE(took, 250ms) << name;
    EXPECT_LT(took, 1500ms) << name;
  }
  Client normal(port);
  normal.send(get("/api/auth/me"));
  EXPECT_TRUE(normal.answers(1).starts_with("HTTP/1.1 401")) << "the server still answers";
}

TEST_F(HttpServerTest, KeepsConnectionsPastTheTotalWaitingUntilAPlaceFrees) {
  ServerLimits limits;
  limits.maxConnections = 2;
  start(limits);
  // Held by pointer so that it can be closed in the middle of the test.
  auto first = std::make_unique<Client>(port);
  const Client second(port);
  // Gives the server time to accept both, so that they hold the two places before the third
  // connects.
  std::this_thread::sleep_for(100ms);
  Client waiting(port);
  ASSERT_TRUE(waiting.connected()) << "the kernel queues it";
  waiting.send(get("/api/auth/me"));
  EXPECT_EQ(waiting.readFor(300ms), "") << "not accepted while both places are taken";
  // Closing the first frees its place. The request already sent on the waiting connection is then
  // read and answered.
  first.reset();
  EXPECT_TRUE(waiting.answers(1).starts_with("HTTP/1.1 401"));
}

TEST_F(HttpServerTest, TurnsAwayAClientOverItsShareButNotOthers) {
  ServerLimits limits;
  limits.connectionsPerClient = 2;
  start(limits);
  const Client first(port, "127.0.0.2");
  const Client second(port, "127.0.0.2");
  std::this_thread::sleep_for(100ms);
  Client third(port, "127.0.0.2");
  third.send(get("/api/auth/me"));
  // The third is closed without an answer, unlike a connection past the total, which is left
  // waiting.
  EXPECT_EQ(third.readFor(1s), "");
  EXPECT_TRUE(third.closed());
  Client other(port, "127.0.0.3");
  other.send(get("/api/auth/me"));
  EXPECT_TRUE(other.answers(1).starts_with("HTTP/1.1 401"));
}

TEST_F(HttpServerTest, AnswersBusyWhenTooManyRequestsWaitForAWorker) {
  ServerLimits limits;
  // One request can be worked on and one can wait, so the third is the first to be refused.
  limits.workerThreads = 1;
  limits.maxWaitingRequests = 1;
  start(limits);
  provider.hold();
  Client working(port);
  working.send(signedIn("/api/auth/me"));
  ASSERT_TRUE(provider.awaitEntered(1)) << "the one worker waits for the provider";
  Client queued(port);
  queued.send(signedIn("/api/auth/me"));
  // The queued request doesn't reach the provider while the one worker is held, so awaitEntered()
  // cannot tell when it has arrived.
  std::this_thread::sleep_for(200ms);
  Client refused(port);
  refused.send(signedIn("/api/auth/me"));
  // This answer comes while the provider is still held, so it cannot have needed the worker.
  const std::string busy = refused.answers(1);
  EXPECT_TRUE(busy.starts_with("HTTP/1.1 503")) << busy;
  EXPECT_NE(busy.find(R"("code":"service-busy")"), std::string::npos);
  provider.release();
  EXPECT_TRUE(working.answers(1).starts_with("HTTP/1.1 200"));
  // The queued request was delayed, not dropped.
  EXPECT_TRUE(queued.answers(1).starts_with("HTTP/1.1 200"));
}

TEST_F(HttpServerTest, ReadsRequestsAsClientsSendThem) {
  start({});
  struct Case {
    const char* name;
    std::string request;
    std::vector<std::string> statuses;
  };
  // Where two statuses are expected, the second belongs to a request sent right behind the first.
  // It shows that the server found the end of the first one's body and kept the connection. A 401
  // here means that the request was read and routed, and lacked only a token.
  const std::vector<Case> cases = {
      {"two requests in one write",
       get("/api/auth/me") + get("/api/nothing"),
       {"HTTP/1.1 401", "HTTP/1.1 404"}},
      {"an escaped path", get("/api/auth/%6De"), {"HTTP/1.1 401"}},
      {"a signed-in request", signedIn("/api/auth/me"), {"HTTP/1.1 200"}},
      {"a compressing transfer coding",
       "POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       {"HTTP/1.1 415"}},
      // Each of these frames the body in a way that some parser in front may read otherwise.
      {"chunked twice in one field",
       "POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, chunked\r\n\r\n"
       "0\r\n\r\n" +
           get("/api/nothing"),
       {"HTTP/1.1 415"}},
      {"chunked in two fields (the parser itself refuses the head)",
       "POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
       "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       {"HTTP/1.1 400"}},
      {"chunked beside a length (the parser itself refuses the head)",
       "POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
       "Content-Length: 5\r\n\r\n0\r\n\r\n",
       {"HTTP/1.1 400"}},
      {"chunked alone, in any case",
       "POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: ChUnKeD\r\n\r\n"
       "2\r\n{}\r\n0\r\n\r\n" +
           get("/api/nothing"),
       {"HTTP/1.1 401", "HTTP/1.1 404"}},
      {"a path of 16,000 characters",
       get("/api/accounts/" + std::string(16'000, 'a') + "/code") + get("/api/nothing"),
       {"HTTP/1.1 401", "HTTP/1.1 404"}},
      {"another site's name",
       "GET /api/health HTTP/1.1\r\nHost: attacker.example\r\n\r\n",
       {"HTTP/1.1 421"}},
      {"a head of 20 KiB",
       get("/api/auth/me", "X-Big: " + std::string(20 * 1024, 'a') + "\r\n"),
       {"HTTP/1.1 431"}},
      {"no HTTP at all", "HELLO\r\n\r\n", {"HTTP/1.1 400"}},
  };
  for (const auto& [name, request, statuses] : cases) {
    Client client(port);
    client.send(request);
    const std::string got = client.answers(statuses.size());
    std::size_t at = 0;
    for (const auto& status : statuses) {
      // Searches on from the previous match, so the statuses must come in the order given.
      at = got.find(status, at);
      ASSERT_NE(at, std::string::npos) << name << ": " << got;
      ++at;
    }
  }
}

// Requests in progress are counted per client: behind a trusted proxy by the
// address the proxy forwarded, anywhere else by the socket's own address.
TEST_F(HttpServerTest, HoldsEachClientToItsShareOfRequestsInProgress) {
  ServerLimits limits;
  limits.requestsPerClient = 2;
  // Only this address is trusted to forward. It must be set before start().
  proxies = {*AddressRange::parse("127.0.0.4/32")};
  start(limits);
  // Held lookups keep their requests in progress, so they go on counting against their clients.
  provider.hold();
  const auto from = [](const char* forwarded) {
    return signedIn("/api/auth/me", std::string("X-Forwarded-For: ") + forwarded + "\r\n");
  };
  struct Sender {
    const char* address;
    const char* forwarded;
  };
  // Two of each client's requests are held at the provider.
  const std::vector<Sender> held = {{"127.0.0.2", "203.0.113.1"},
                                    {"127.0.0.2", "203.0.113.2"}, // forged: 127.0.0.2's own
                                    {"127.0.0.4", "203.0.113.7"},
                                    {"127.0.0.4", "198.51.100.1, 203.0.113.7"}};
  std::vector<std::unique_ptr<Client>> waiting;
  for (const auto& [address, forwarded] : held) {
    waiting.push_back(std::make_unique<Client>(port, address));
    waiting.back()->send(from(forwarded));
  }
  ASSERT_TRUE(provider.awaitEntered(4));
  const std::vector<std::tuple<Sender, const char*>> next = {
      {{"127.0.0.2", "203.0.113.9"}, "HTTP/1.1 429"},
      {{"127.0.0.4", "203.0.113.7"}, "HTTP/1.1 429"},
      {{"127.0.0.4", "203.0.113.7, 127.0.0.4"}, "HTTP/1.1 429"},
      {{"127.0.0.4", "203.0.113.8"}, "HTTP/1.1 200"},
      {{"127.0.0.3", "203.0.113.7"}, "HTTP/1.1 200"},
  };
  int entered = 4;
  for (const auto& [sender, status] : next) {
    Client client(port, sender.address);
    client.send(from(sender.forwarded));
    // An admitted request is held at the provider and gets no answer yet, so reaching the provider
    // is the proof that it was let in. The count goes from 4 to 5 and then to 6.
    if (std::string_view(status) == "HTTP/1.1 200") {
      EXPECT_TRUE(provider.awaitEntered(++entered)) << sender.address << ' ' << sender.forwarded;
      continue;
    }
    const std::string got = client.answers(1);
    EXPECT_TRUE(got.starts_with(status))
        << sender.address << ' ' << sender.forwarded << ": " << got;
    EXPECT_NE(got.find(R"("code":"too-many-requests")"), std::string::npos);
  }
  provider.release();
  for (auto& client : waiting)
    EXPECT_TRUE(client->answers(1).starts_with("HTTP/1.1 200"));
}

TEST_F(HttpServerTest, AnswersHeadWithoutABodyAndContinuesWhenAsked) {
  start({});
  Client head(port);
  head.send("HEAD /api/auth/me HTTP/1.1\r\nHost: x\r\n\r\n");
  // Read for a fixed time, because answers() looks for the end of a body that a HEAD doesn't get.
  const std::string answer = head.readFor(300ms);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 401")) << answer;
  // The head still gives the length of the body that was left out.
  EXPECT_NE(answer.find("Content-Length: "), std::string::npos);
  EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << "no body follows the head";

  Client expecting(port);
  expecting.send("POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                 "Content-Length: 2\r\n\r\n");
  // The interim answer has to arrive before the body is sent. Reading it here also leaves the
  // final answer at the start of the next read.
  EXPECT_TRUE(expecting.readFor(300ms).starts_with("HTTP/1.1 100 Continue"));
  // Two bytes, as the Content-Length announced.
  expecting.send("{}");
  EXPECT_TRUE(expecting.answers(1).starts_with("HTTP/1.1 401"));
}

} // namespace
} // namespace mossgate::vault
