#include "http/http_server.h"

#include "core/client_address.h"
#include "core/sized_thread.h"
#include "http/api_router.h"
#include "http/client_places.h"
#include "http/forwarded_client.h"
#include "http/metrics_listener.h"
#include "http/request_log.h"
#include "http/service_metrics.h"

#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace mossgate::vault {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr std::uint64_t maxBodyBytes = std::uint64_t{64} * 1024;
constexpr std::uint32_t maxHeadBytes = 16 * 1024;
// The read buffer holds one whole head; body bytes only pass through it.
constexpr std::size_t readBufferBytes = std::size_t{2} * maxHeadBytes;
// How long a refused client may go on sending after its answer: reading and
// dropping what is on the way lets it see the answer instead of a reset.
constexpr std::chrono::seconds lingerTime{1};
// Connections only move bytes; the requests themselves run on the workers.
constexpr int connectionThreads = 2;

const Failure tooLarge{413, "body-too-large", "The request is too large (at most 64 KiB)."};
const Failure compressed{415, "unsupported-encoding",
                         "Send the request body uncompressed (no Content-Encoding)."};
const Failure unframed{415, "unsupported-encoding",
                       "Send the request body with Content-Length or Transfer-Encoding: chunked "
                       "alone."};
const Failure crowded{429, "too-many-requests",
                      "Too many requests from your address at once. Try again in a moment."};
const Failure headTooLarge{431, "headers-too-large", "The request headers are too large."};
const Failure unreadable{400, "bad-request", "The request could not be read."};
const Failure busy{503, "service-busy", "The vault service is busy. Try again in a moment."};

/** Whether every coding in a comma-separated list is `allowed` (case aside). */
bool onlyCoding(beast::string_view list, beast::string_view allowed) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    beast::string_view coding = list.substr(0, comma);
    list = comma == beast::string_view::npos ? beast::string_view() : list.substr(comma + 1);
    const auto first = coding.find_first_not_of(" \t");
    if (first == beast::string_view::npos)
      continue;
    coding = coding.substr(first, coding.find_last_not_of(" \t") - first + 1);
    if (!beast::iequals(coding, allowed))
      return false;
  }
  return true;
}

/**
 * Whether the body's framing is one that every reader of the stream sees
 * alike: no Transfer-Encoding, or one saying "chunked" and nothing else. A
 * list ("chunked, chunked") is read differently by different parsers, and a
 * proxy in front that disagrees with this server about where a body ends lets
 * one request carry another past it. (The parser itself refuses a second
 * Transfer-Encoding field, and one beside a Content-Length.)
 */
bool plainlyFramed(const http::fields& head) {
  const auto coding = head.find(http::field::transfer_encoding);
  return coding == head.end() || beast::iequals(coding->value(), "chunked");
}

/** The values of every X-Forwarded-For field, in order. */
std::vector<std::string_view> forwardedFor(const http::fields& head) {
  std::vector<std::string_view> values;
  for (auto [field, end] = head.equal_range("X-Forwarded-For"); field != end; ++field)
    values.emplace_back(field->value().data(), field->value().size());
  return values;
}

/** The first value of a field, or none when the request has no such field. */
std::optional<std::string> optionalHeader(const http::fields& head, beast::string_view name) {
  const auto field = head.find(name);
  if (field == head.end())
    return std::nullopt;
  return std::string(field->value());
}

std::string clientAddress(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
  return address.to_string();
}

std::string processTag() {
  OsRandom random;
  return RequestLog::randomTag(random);
}

/** What every connection shares; owned by the server. */
struct Context {
  ApiRouter& router;
  const ServerLimits& limits;
  net::io_context& workers;
  std::atomic<std::size_t>& waiting;
  ClientPlaces& requestPlaces;
  const TrustedProxies& proxies;
  RequestLog& log;
  ServiceMetrics& metrics;
};

// One client connection: reads a request under one deadline, within the
// head and body limits, hands it to a worker, writes the answer, and either
// waits for the next request or closes.
class Connection : public std::enable_shared_from_this<Connection> {
public:
  Connection(tcp::socket socket, Context context, ClientPlaces::Ticket ticket, std::string address)
      : stream_(std::move(socket)), context_(context), ticket_(std::move(ticket)),
        address_(std::move(address)) {}

  void start() { readHead(); }

private:
  void readHead() {
    parser_.emplace();
    parser_->header_limit(maxHeadBytes);
    parser_->body_limit(maxBodyBytes);
    stream_.expires_after(context_.limits.requestDeadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
  }

  void onHead(beast::error_code ec) {
    arrived_ = std::chrono::system_clock::now();
    started_ = std::chrono::steady_clock::now();
    if (ec)
      return onReadFailure(ec);
    const auto& request = parser_->get();
    // Only bodies as sent are read: a decoded body could be any size.
    if (!onlyCoding(request[http::field::content_encoding], "identity"))
      return refuse(compressed);
    if (!plainlyFramed(request))
      return refuse(unframed);
    if (parser_->is_done())
      return dispatch();
    if (beast::iequals(request[http::field::expect], "100-continue")) {
      continue_.emplace(http::status::continue_, request.version());
      http::async_write(stream_, *continue_,
                        [self = shared_from_this()](beast::error_code written, std::size_t) {
                          if (written)
                            return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec)
                         return self->onReadFailure(ec);
                       self->dispatch();
                     });
  }

  void onReadFailure(beast::error_code ec) {
    if (ec == http::error::body_limit)
      return refuse(tooLarge);
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return refuse(headTooLarge);
    // The client left, went quiet past the deadline, or stopped mid-request.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec.category() != beast::error_code(http::error::bad_target).category()) {
      return close();
    }
    refuse(unreadable);
  }

  [[nodiscard]] std::string origin() const {
    return parser_ ? std::string(parser_->get()[http::field::origin]) : std::string();
  }

  void dispatch() {
    stream_.expires_never();
    auto& message = parser_->get();
    auto place = context_.requestPlaces.admit(
        clientKey(context_.proxies.clientOf(address_, forwardedFor(message))));
    if (!place)
      return refuse(crowded);
    if (context_.waiting.fetch_add(1) >= context_.limits.maxWaitingRequests) {
      --context_.waiting;
      return refuse(busy);
    }
    ApiRequest request{std::string(message.method_string()),
                       std::string(message.target()),
                       std::string(message[http::field::host]),
                       std::string(message[http::field::origin]),
                       std::string(message[http::field::authorization]),
                       std::move(message.body()),
                       optionalHeader(message, "Idempotency-Key")};
    net::post(context_.workers,
              [self = shared_from_this(), request = std::move(request),
               place = std::make_shared<ClientPlaces::Ticket>(std::move(*place))]() mutable {
                --self->context_.waiting;
                ApiAnswer answer;
                try {
                  answer = self->context_.router.handle(request);
                } catch (const std::exception& e) {
                  std::cerr << request.method << " failed: " << e.what() << '\n';
                  answer = self->context_.router.refusal(
                      {500, "internal-error", "Unable to complete this request."}, request.origin);
                }
                place.reset(); // the request is done; only its answer is still on the way
                net::post(self->stream_.get_executor(),
                          [self, answer = std::move(answer)]() mutable {
                            self->write(std::move(answer), self->parser_->get().keep_alive());
                          });
              });
  }

  /** Answers with a refusal and closes; any rest of the request is not read. */
  void refuse(const Failure& failure) { write(context_.router.refusal(failure, origin()), false); }

  void write(ApiAnswer answer, bool keepAlive) {
    const bool head =
        parser_ && parser_->is_header_done() && parser_->get().method() == http::verb::head;
    response_ = {};
    response_.version(parser_ && parser_->is_header_done() ? parser_->get().version() : 11);
    response_.result(static_cast<unsigned>(answer.status));
    for (const auto& [name, value] : answer.headers)
      response_.insert(name, value);
    response_.body() = std::move(answer.body);
    const std::string id = context_.log.nextId();
    response_.set("X-Request-Id", id);
    // Known once the request line is read, even when the head is refused after it.
    const beast::string_view method = parser_ ? parser_->get().method_string() : "";
    const auto took = std::chrono::steady_clock::now() - started_;
    context_.log.write({arrived_, id, std::string_view(method.data(), method.size()), answer.route,
                        answer.status, took});
    context_.metrics.countRequest(answer.route, answer.status, took, answer.failureCode);
    response_.keep_alive(keepAlive);
    response_.prepare_payload();
    if (head)
      response_.body().clear(); // Content-Length still says what GET would send
    stream_.expires_after(context_.limits.writeDeadline);
    http::async_write(stream_, response_,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                        if (ec)
                          return self->close();
                        if (keepAlive)
                          return self->readHead();
                        self->linger();
                      });
  }

  // Closing with unread data would reset the connection, and the client could
  // lose the answer; so the server shuts its side, then drops what still
  // arrives until the client closes or the linger time ends.
  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(lingerTime);
    drain_ = std::make_unique<std::array<char, 4096>>();
    drain();
  }

  void drain() {
    stream_.async_read_some(net::buffer(*drain_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec)
                                return self->close();
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  Context context_;
  ClientPlaces::Ticket ticket_;
  std::string address_;
  beast::flat_buffer buffer_{readBufferBytes};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::empty_body>> continue_;
  http::response<http::string_body> response_;
  std::unique_ptr<std::array<char, 4096>> drain_;
  // When the current request's head was read, for the request log.
  std::chrono::system_clock::time_point arrived_;
  std::chrono::steady_clock::time_point started_;
};

} // namespace

struct HttpServer::Impl {
  Impl(VaultApi& vaultApi, TokenGate& tokenGate, ServerSettings serverSettings)
      : settings(std::move(serverSettings)), api(vaultApi), gate(tokenGate),
        proxies(settings.trustedProxies), log(STDERR_FILENO, processTag()),
        limits(settings.limits.connectionsPerClient, settings.limits.maxConnections),
        requestPlaces(settings.limits.requestsPerClient, std::numeric_limits<std::size_t>::max()) {
    limits.onRelease([this] {
      if (!stopping)
        net::post(acceptor.get_executor(), [this] { resumeAccepting(); });
    });
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    stopping = true;
    workers.stop();
    workerThreads.clear(); // joins them
  }

  void accept();
  void onAccept(beast::error_code ec, tcp::socket socket);
  void resumeAccepting();
  Status bindAcceptor(tcp::acceptor& to, const std::string& host, int port);

  ServerSettings settings;
  VaultApi& api;
  TokenGate& gate;
  // Made once the port is bound: the names it answers to include the port.
  std::optional<ApiRouter> router;
  TrustedProxies proxies;
  RequestLog log;
  ServiceMetrics metrics;
  ClientPlaces limits;
  ClientPlaces requestPlaces;
  std::atomic<std::size_t> waiting{0};
  std::atomic<bool> stopping{false};
  // Declared after what connections use, so that they are destroyed first.
  net::io_context io{connectionThreads};
  net::executor_work_guard<net::io_context::executor_type> keepRunning{io.get_executor()};
  tcp::acceptor acceptor{net::make_strand(io)};
  std::optional<MetricsListener> metricsListener;
  net::steady_timer retry{acceptor.get_executor()};
  bool paused = false; // on the acceptor's strand only
  net::io_context workers;
  net::executor_work_guard<net::io_context::executor_type> keepWorking{workers.get_executor()};
  std::vector<SizedThread> workerThreads;
};

void HttpServer::Impl::accept() {
  if (stopping)
    return;
  if (limits.full()) {
    paused = true;
    return;
  }
  acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    onAccept(ec, std::move(socket));
  });
}

void HttpServer::Impl::resumeAccepting() {
  if (paused && !limits.full()) {
    paused = false;
    accept();
  }
}

void HttpServer::Impl::onAccept(beast::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || stopping)
    return;
  if (ec) {
    // Out of descriptors, say: try again shortly rather than spin.
    std::cerr << "mossgate-vault: accepting a connection failed: " << ec.message() << '\n';
    retry.expires_after(std::chrono::milliseconds(100));
    retry.async_wait([this](beast::error_code waited) {
      if (!waited)
        accept();
    });
    return;
  }
  beast::error_code unknown;
  const auto remote = socket.remote_endpoint(unknown);
  if (!unknown) {
    std::string address = clientAddress(remote.address());
    // A client over its share is closed at once, unanswered: answering
    // would mean reading its request.
    auto ticket = proxies.trusts(address) ? limits.admitProxy(clientKey(address))
                                          : limits.admit(clientKey(address));
    if (ticket) {
      socket.set_option(tcp::no_delay(true), unknown);
      const Context context{*router,       settings.limits, workers, waiting,
                            requestPlaces, proxies,         log,     metrics};
      std::make_shared<Connection>(std::move(socket), context, std::move(*ticket),
                                   std::move(address))
          ->start();
    }
  }
  accept();
}

Status HttpServer::Impl::bindAcceptor(tcp::acceptor& to, const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  beast::error_code ec;
  tcp::resolver resolver(io);
  const auto endpoints = resolver.resolve(
      host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec)
    return fail("Cannot listen on " + where + ": " + ec.message() + ".");
  for (const auto& entry : endpoints) {
    to.open(entry.endpoint().protocol(), ec);
    // SO_REUSEADDR and not SO_REUSEPORT: a restart binds at once beside the
    // last run's TIME-WAIT sockets, and no other process can bind the port
    // while this one listens.
    if (!ec)
      to.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
      to.bind(entry.endpoint(), ec);
    if (!ec)
      to.listen(settings.limits.listenBacklog, ec);
    if (!ec)
      return {};
    beast::error_code ignored;
    to.close(ignored);
  }
  return fail("Cannot listen on " + where + ": " + ec.message() + ".");
}

HttpServer::HttpServer(VaultApi& api, TokenGate& gate, ServerSettings settings)
    : impl_(std::make_unique<Impl>(api, gate, std::move(settings))) {}

HttpServer::~HttpServer() = default;

Status HttpServer::bind() {
  auto& impl = *impl_;
  if (auto bound = impl.bindAcceptor(impl.acceptor, impl.settings.host, impl.settings.port);
      !bound) {
    return bound;
  }
  auto names = HostNames::loopback(port());
  names.insert(names.end(), impl.settings.publicHosts.begin(), impl.settings.publicHosts.end());
  impl.router.emplace(impl.api, impl.gate, impl.settings.allowedOrigins,
                      HostNames(std::move(names)));
  if (impl.settings.metricsPort == 0)
    return {};
  impl.metricsListener.emplace(
      impl.io, [&impl] { return impl.metrics.render(impl.gate.counters(), impl.limits.held()); });
  return impl.bindAcceptor(impl.metricsListener->acceptor(), impl.settings.metricsHost,
                           impl.settings.metricsPort);
}

int HttpServer::port() const {
  beast::error_code ec;
  const auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? impl_->settings.port : endpoint.port();
}

int HttpServer::metricsPort() const {
  if (!impl_->metricsListener)
    return 0;
  beast::error_code ec;
  const auto endpoint = impl_->metricsListener->acceptor().local_endpoint(ec);
  return ec ? impl_->settings.metricsPort : endpoint.port();
}

void HttpServer::run() {
  auto& impl = *impl_;
  if (!impl.acceptor.is_open())
    return;
  for (std::size_t i = 0; i < impl.settings.limits.workerThreads; ++i)
    impl.workerThreads.emplace_back(impl.settings.limits.threadStackBytes,
                                    [&impl] { impl.workers.run(); });
  net::post(impl.acceptor.get_executor(), [&impl] { impl.accept(); });
  if (impl.metricsListener)
    impl.metricsListener->start();
  std::vector<SizedThread> threads;
  for (int i = 0; i < connectionThreads; ++i)
    threads.emplace_back(impl.settings.limits.threadStackBytes, [&impl] { impl.io.run(); });
}

void HttpServer::stop() {
  impl_->stopping = true;
  impl_->io.stop();
}

} // namespace mossgate::vault
