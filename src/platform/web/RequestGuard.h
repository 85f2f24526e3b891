// RequestGuard: the safety rules every request to the page server passes before it is handled.
// It sees only the facts of a request (method, headers, the token in the address), so the rules
// are tested without sockets. The server calls check() on its own threads; the guard is immutable.
//
// The rules, in order:
//   1. The Host header names the loopback address or localhost with the server's port. A page of
//      another site that rebinds its name to 127.0.0.1 sends its own name and is refused.
//   2. The launch's token is in the address (?token=...) or in the cookie the page was given.
//   3. A request that changes state (anything but GET and HEAD) comes from the page's own origin:
//      its Origin header is this server's, and Sec-Fetch-Site, when the browser sends it, says
//      "same-origin". Browsers always send Origin on such requests; a request without one is refused.
// Every refusal is 403 with a short reason that never contains the token or the request's cookie.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/Token.h"

namespace tarn::web {

struct RequestFacts {
  std::string_view method;       // "GET", "POST", ...
  std::string_view host;         // the Host header, empty when absent
  std::string_view origin;       // the Origin header, empty when absent
  std::string_view secFetchSite; // the Sec-Fetch-Site header, empty when absent
  std::string_view cookies;      // the Cookie header, empty when absent
  std::string_view queryToken;   // the value of ?token=, empty when absent
};

enum class TokenSource { Query, Cookie };

struct Verdict {
  bool isAllowed = false;
  TokenSource source = TokenSource::Cookie;  // where the token was found, when allowed
  std::string reason;                        // why it was refused, when not allowed
};

class RequestGuard {
 public:
  /// Requires: `port` is the port the server listens on (1 to 65535).
  RequestGuard(Token token, int port);

  Verdict check(const RequestFacts& request) const;

  /// The name of the page's cookie. It carries the port because browsers share cookies between
  /// the ports of one host: two servers on one machine must not overwrite each other's.
  const std::string& cookieName() const { return cookieName_; }
  /// The Set-Cookie value that hands the token to the page: HttpOnly (scripts never see it),
  /// SameSite=Strict (other sites' pages never send it), for every path, ending with the browser.
  std::string setCookieHeader() const;

 private:
  bool isOwnHost(std::string_view host) const;
  bool isOwnOrigin(std::string_view origin, std::string_view host) const;
  std::string_view cookieValue(std::string_view cookies) const;

  Token token_;
  int port_;
  std::string cookieName_;
};

}  // namespace tarn::web
