/*
 * Checks the guard's verdicts for requests to a local server on port 8123. Each test generates its
 * own token, builds a guard from it and derives the cookies and addresses from the token's text. A
 * table of requests covers the host, token and origin rules, and the reason text shows which rule
 * refused. The other tests cover where an accepted token was found and the exact cookie the guard
 * asks the browser to keep.
 */
#include "platform/web/RequestGuard.h"

#include <gtest/gtest.h>

namespace tarn::web {
namespace {

TEST(RequestGuard, AppliesHostTokenAndOriginRules) {
  const Token token = Token::generate().value();
  const RequestGuard guard(token, 8123);
  const std::string good = token.text();
  // The token cookie sits between two unrelated ones, so the guard has to find it by name within
  // the header.
  const std::string cookie = "other=1; tarn-8123=" + good + "; theme=dark";
  // Has the length of a real token, so it is refused for its value and not its size.
  const std::string wrongCookie = "tarn-8123=" + std::string(32, '0');
  // The right token under another port's name. Browsers share cookies between the ports of a host,
  // so the name has to tell two servers apart.
  const std::string otherPortCookie = "tarn-9000=" + good;

  struct Case {
    const char* name;
    // Filled by position: method, Host, Origin, Sec-Fetch-Site, Cookie and the token from the
    // address.
    RequestFacts facts;
    bool isAllowed;
    const char* reason;
  };
  // The foreign host, missing port, other port and suffix cases carry a good token in both places,
  // so the host alone causes the refusal. The cross-origin post breaks two rules and reports
  // "foreign origin", so that reason wins over "cross-site request".
  const Case cases[] = {
      {"token in the address", {"GET", "127.0.0.1:8123", "", "", "", good}, true, ""},
      {"token in the cookie", {"GET", "127.0.0.1:8123", "", "", cookie, ""}, true, ""},
      {"localhost in any case", {"GET", "LocalHost:8123", "", "", cookie, ""}, true, ""},
      {"no token", {"GET", "127.0.0.1:8123", "", "", "", ""}, false, "missing or wrong token"},
      {"wrong token in the address", {"GET", "127.0.0.1:8123", "", "", "", "0123"}, false, "missing or wrong token"},
      {"wrong token in the cookie", {"GET", "127.0.0.1:8123", "", "", wrongCookie, ""}, false, "missing or wrong token"},
      {"cookie of another port", {"GET", "127.0.0.1:8123", "", "", otherPortCookie, ""}, false, "missing or wrong token"},
      {"no Host header", {"GET", "", "", "", cookie, ""}, false, "unknown host"},
      {"foreign host", {"GET", "evil.example:8123", "", "", cookie, good}, false, "unknown host"},
      {"rebound name without port", {"GET", "127.0.0.1", "", "", cookie, good}, false, "unknown host"},
      {"other port", {"GET", "127.0.0.1:8124", "", "", cookie, good}, false, "unknown host"},
      {"suffix trick", {"GET", "evil127.0.0.1:8123", "", "", cookie, good}, false, "unknown host"},
      {"same-origin post", {"POST", "127.0.0.1:8123", "http://127.0.0.1:8123", "same-origin", cookie, ""}, true, ""},
      {"post without Sec-Fetch-Site", {"POST", "localhost:8123", "http://localhost:8123", "", cookie, ""}, true, ""},
      {"post without origin", {"POST", "127.0.0.1:8123", "", "", cookie, ""}, false, "foreign origin"},
      {"cross-origin post", {"POST", "127.0.0.1:8123", "http://evil.example", "cross-site", cookie, ""}, false, "foreign origin"},
      {"post from the other loopback name", {"POST", "127.0.0.1:8123", "http://localhost:8123", "same-site", cookie, ""}, false, "foreign origin"},
      {"post from another port", {"POST", "127.0.0.1:8123", "http://127.0.0.1:9000", "same-site", cookie, ""}, false, "foreign origin"},
      {"post over https origin", {"POST", "127.0.0.1:8123", "https://127.0.0.1:8123", "", cookie, ""}, false, "foreign origin"},
      {"post said to be cross-site", {"POST", "127.0.0.1:8123", "http://127.0.0.1:8123", "cross-site", cookie, ""}, false, "cross-site request"},
      {"post with the token but no cookie, foreign", {"POST", "127.0.0.1:8123", "null", "", "", good}, false, "foreign origin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = guard.check(c.facts);
    EXPECT_EQ(verdict.isAllowed, c.isAllowed);
    EXPECT_EQ(verdict.reason, c.reason);
    // The reason must not repeat the token, whichever way the verdict goes.
    EXPECT_EQ(verdict.reason.find(good), std::string::npos);
  }
}

TEST(RequestGuard, SaysWhereTheTokenWasFound) {
  const Token token = Token::generate().value();
  const RequestGuard guard(token, 8123);
  EXPECT_EQ(guard.check({"GET", "127.0.0.1:8123", "", "", "", token.text()}).source, TokenSource::Query);
  EXPECT_EQ(guard.check({"GET", "127.0.0.1:8123", "", "", "tarn-8123=" + token.text(), ""}).source,
            TokenSource::Cookie);
}

TEST(RequestGuard, CookieIsHttpOnlyStrictAndNamedAfterThePort) {
  const Token token = Token::generate().value();
  const RequestGuard guard(token, 8123);
  EXPECT_EQ(guard.cookieName(), "tarn-8123");
  // Compares the whole header, so a dropped attribute fails. HttpOnly hides the cookie from page
  // scripts, and SameSite=Strict keeps it off cross-site requests.
  EXPECT_EQ(guard.setCookieHeader(), "tarn-8123=" + token.text() + "; Path=/; HttpOnly; SameSite=Strict");
}

}  // namespace
}  // namespace tarn::web
