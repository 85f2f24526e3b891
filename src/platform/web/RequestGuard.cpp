/*
 * Decides whether a request may proceed, from its Host, token, method and origin headers, and
 * builds the cookie that carries the token on later requests. Host is tested first, then the
 * token, and the origin only for methods other than GET and HEAD; the first failure returns its
 * reason. The checks are const and work on views into the request's own text.
 */
#include "platform/web/RequestGuard.h"

#include <cassert>
#include <cctype>

namespace tarn::web {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool changesState(std::string_view method) { return method != "GET" && method != "HEAD"; }

}  // namespace

// Browsers share cookies across the ports of a host, so the port in the name keeps two servers
// from overwriting each other's token.
RequestGuard::RequestGuard(Token token, int port)
    : token_(std::move(token)), port_(port), cookieName_("tarn-" + std::to_string(port)) {
  assert(port > 0 && port <= 65535 && "the guard needs the port the server listens on");
}

Verdict RequestGuard::check(const RequestFacts& request) const {
  if (!isOwnHost(request.host)) return {false, TokenSource::Cookie, "unknown host"};

  Verdict verdict;
  // A wrong query token is not final: the cookie is still tried.
  if (!request.queryToken.empty() && token_.matches(request.queryToken)) {
    verdict.source = TokenSource::Query;
  } else if (const std::string_view cookie = cookieValue(request.cookies);
             !cookie.empty() && token_.matches(cookie)) {
    verdict.source = TokenSource::Cookie;
  } else {
    return {false, TokenSource::Cookie, "missing or wrong token"};
  }

  if (changesState(request.method)) {
    // An empty Origin fails here too, as it lacks the scheme.
    if (!isOwnOrigin(request.origin, request.host)) return {false, TokenSource::Cookie, "foreign origin"};
    if (!request.secFetchSite.empty() && request.secFetchSite != "same-origin")
      return {false, TokenSource::Cookie, "cross-site request"};
  }
  verdict.isAllowed = true;
  return verdict;
}

std::string RequestGuard::setCookieHeader() const {
  return cookieName_ + "=" + token_.text() + "; Path=/; HttpOnly; SameSite=Strict";
}

bool RequestGuard::isOwnHost(std::string_view host) const {
  const std::string suffix = ":" + std::to_string(port_);
  // The <= refuses a bare ":8080" and keeps the subtraction from wrapping on short input.
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || equalsIgnoringCase(name, "localhost");
}

bool RequestGuard::isOwnOrigin(std::string_view origin, std::string_view host) const {
  // The origin must be this very server as the page saw it: same scheme, name and port.
  constexpr std::string_view kScheme = "http://";
  if (origin.substr(0, kScheme.size()) != kScheme) return false;
  const std::string_view originHost = origin.substr(kScheme.size());
  return isOwnHost(originHost) && equalsIgnoringCase(originHost, host);
}

std::string_view RequestGuard::cookieValue(std::string_view cookies) const {
  // Cookie: a=1; tarn-8080=abc; b=2
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    const std::string_view pair = trimmed(cookies.substr(0, end));
    // Without a further ';' the rest becomes empty, which ends the loop after this pair.
    cookies = end == std::string_view::npos ? std::string_view{} : cookies.substr(end + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    if (trimmed(pair.substr(0, equals)) == cookieName_) return trimmed(pair.substr(equals + 1));
  }
  return {};
}

}  // namespace tarn::web
