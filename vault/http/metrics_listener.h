// The metrics address: its own listener, so that operators can keep it off
// the public name (behind a firewall, or on loopback for a local scraper).
// It answers GET /metrics and nothing else, one request per connection.
// Included by http_server.cpp alone: it needs Asio's types.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <string>

namespace mossgate::vault {

class MetricsListener {
public:
  /** `render` writes the exposition text at each scrape. */
  MetricsListener(boost::asio::io_context& io, std::function<std::string()> render);

  /** The acceptor, for the server to bind. */
  boost::asio::ip::tcp::acceptor& acceptor() { return acceptor_; }
  /** Starts accepting on the bound acceptor. */
  void start();

private:
  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::function<std::string()> render_;
};

} // namespace mossgate::vault
