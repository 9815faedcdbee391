/*
 * Accepts connections on the metrics address and answers one HTTP request on each. The accept
 * handler hands a new socket to an exchange, which reads the request, writes the answer and
 * closes, each asynchronous step starting the next. The pending step holds a shared pointer to the
 * exchange, and that alone keeps it alive. The exchange refers to the listener's render function
 * without copying it, so the listener must outlive its exchanges.
 */
#include "http/metrics_listener.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>

namespace mossgate::vault {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// A scraper's request is a line and a few headers.
constexpr std::uint32_t maxHeadBytes = 8 * 1024;
constexpr std::chrono::seconds deadline{10};

class MetricsExchange : public std::enable_shared_from_this<MetricsExchange> {
public:
  MetricsExchange(tcp::socket socket, const std::function<std::string()>& render)
      : stream_(std::move(socket)), render_(render) {}

  void start() {
    parser_.header_limit(maxHeadBytes);
    parser_.body_limit(0);
    // Set once for the whole exchange and not renewed before the write: a scraper that takes 9 s
    // to send its request leaves 1 s for the answer.
    stream_.expires_after(deadline);
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec)
                         return self->close();
                       self->answer();
                     });
  }

private:
  void answer() {
    const auto& request = parser_.get();
    const bool found = request.target() == "/metrics";
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    response_.version(request.version());
    response_.keep_alive(false);
    if (found && get) {
      response_.result(http::status::ok);
      response_.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
      response_.body() = render_();
    } else {
      response_.result(found ? http::status::method_not_allowed : http::status::not_found);
      response_.set(http::field::content_type, "text/plain; charset=utf-8");
      response_.body() = found ? "Only GET reads the metrics.\n" : "Metrics are at /metrics.\n";
    }
    response_.set(http::field::cache_control, "no-store");
    // Must run while the body is still there, so that a HEAD answer carries the Content-Length a
    // GET would get; clearing first would announce 0.
    response_.prepare_payload();
    if (request.method() == http::verb::head)
      response_.body().clear();
    http::async_write(
        stream_, response_,
        [self = shared_from_this()](beast::error_code, std::size_t) { self->close(); });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  const std::function<std::string()>& render_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
  http::response<http::string_body> response_;
};

} // namespace

MetricsListener::MetricsListener(net::io_context& io, std::function<std::string()> render)
    : io_(io), acceptor_(net::make_strand(io)), render_(std::move(render)) {}

void MetricsListener::start() {
  // Each accepted socket gets a strand of its own, so the handlers of one exchange never run at
  // once, however many threads run the context.
  acceptor_.async_accept(net::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
    // An aborted accept ends the loop without touching a member; after any other outcome, a failed
    // accept included, the next one is started.
    if (ec == net::error::operation_aborted)
      return;
    if (!ec)
      std::make_shared<MetricsExchange>(std::move(socket), render_)->start();
    start();
  });
}

} // namespace mossgate::vault
