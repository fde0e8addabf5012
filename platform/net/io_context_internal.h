// Private to platform/net sources: the process-wide Boost.Asio context behind the sockets.
#pragma once
#include <boost/asio/io_context.hpp>

namespace net::detail {

// Started on first use with a small pool of threads; runs until the process ends.
boost::asio::io_context& ioContext();

}  // namespace net::detail
