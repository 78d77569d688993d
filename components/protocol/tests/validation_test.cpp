/*
 * Checks which world definitions validate() accepts, the exact message for a refusal, and which
 * message wins when several rules are broken. Small helpers assemble definitions as JSON text;
 * outcome() then reads and validates the text and reduces the result to one string, empty for
 * success. Tables of cases feed that path. The passing edge cases mark where a rule stops, and the
 * order cases fix the sequence of checks, which callers can see through the first message.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/protocol/read_json.hpp"
#include "hv/protocol/validation.hpp"

namespace {

using namespace hv::protocol;

// A world with the profile "p" and the given members (computers, network, services).
std::string world(const std::string& members)
{
    // The members are spliced in as raw JSON after a comma that is added only when there are any,
    // so the caller supplies neither a leading nor a trailing comma. Profile p is fixed here,
    // which is why cases that need other profiles write out the whole definition.
    return R"({"id":"w","profiles":[{"id":"p"}])" + (members.empty() ? "" : "," + members) + "}";
}

// A computer on its own node (its id) with the profile "p".
std::string computer(const std::string& id, const std::string& address, const std::string& extra = "")
{
    // extra goes in just before the closing brace and must begin with its own comma, as in
    // ,"node":"gw". Nothing is escaped, so the id and address must be valid inside a JSON string.
    return R"({"id":")" + id + R"(","profile":"p","address":")" + address + R"(","user":"u")" + extra + "}";
}

struct Case {
    const char* name;
    std::string definition;
    std::string message; // empty: the definition is valid
};

// The validation message, or "" for a valid definition.
std::string outcome(const std::string& text)
{
    auto definition = read_json<WorldDefinition>(text);
    // The prefix keeps a definition that cannot be read from passing for a validation result: a
    // slip in a case's JSON shows up as a mismatch that carries the reader's own message.
    if (!definition)
        return "unreadable: " + definition.error().message;
    auto result = validate(*definition);
    if (result)
        return "";
    EXPECT_EQ(result.error().code, "invalid");
    EXPECT_FALSE(result.error().reason);
    return result.error().message;
}

TEST(Validation, EveryMessage)
{
    const std::string web = computer("web", "10.0.0.2");
    // Records inside the lists may use the array form, filled by position: a service is id, kind,
    // node, domains, port and TLS flag. A computer without a node member uses its id as node, so a
    // with node db clashes with the computer db. Domains are compared without case and without a
    // trailing dot: Shop.Example. and shop.example are one domain, and "." leaves nothing. Profile
    // ids are compared exactly, so Mac matches neither "mac" nor "mac ". The duplicate listener
    // row switches TLS off, so that only the declared port 8080 clashes.
    const Case cases[] = {
        { "valid", world("\"computers\":[" + web + "],\"services\":[{\"id\":\"s\",\"kind\":\"wiki\",\"node\":\"web\",\"domains\":[\"wiki.test\"]}]"), "" },
        { "schema version", R"({"schema_version":2,"id":"w"})", "unsupported world schema version" },
        { "blank world id", R"({"id":" \t\u3000"})", "world id is empty" },
        { "blank profile id", R"({"id":"w","profiles":[{"id":" "}]})", "empty or duplicate profile id:  " },
        { "duplicate profile id", R"({"id":"w","profiles":[{"id":"mac"},{"id":"mac"}]})", "empty or duplicate profile id: mac" },
        { "duplicate computer id", world("\"computers\":[" + web + "," + computer("web", "10.0.0.3") + "]"), "empty or duplicate computer id: web" },
        { "empty service id", world(R"("services":[{"id":"","kind":"k","node":"n"}])"), "empty or duplicate service id: " },
        { "duplicate node id", world(R"("network":{"nodes":[["gw","10.0.0.1"],["gw","10.0.0.2"]]})"), "empty or duplicate node id: gw" },
        { "node address with a leading zero", world(R"("network":{"nodes":[["gw","010.0.0.1"]]})"), "invalid node address 010.0.0.1" },
        { "duplicate node address", world(R"("network":{"nodes":[["a","fd00::1"],["b","fd00::1"]]})"), "duplicate network address" },
        { "two computers on one node", world("\"computers\":[" + computer("a", "10.0.0.2", R"(,"node":"db")") + "," + computer("db", "10.0.0.3") + "]"),
            "multiple computers own one node" },
        { "unknown profile", R"({"id":"w","profiles":[["mac"],["mac "]],"computers":[{"id":"a","profile":"Mac","address":"10.0.0.2","user":"u"}]})",
            "unknown profile Mac" },
        { "empty user", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":""}])"), "computer user is empty" },
        { "computer address", world("\"computers\":[" + computer("a", "10.0.0.256") + "]"), "invalid computer address" },
        { "address of another node", world("\"computers\":[" + computer("a", "10.0.0.1", R"(,"node":"gw")") + "," + computer("b", "10.0.0.1") + "]"),
            "computer address belongs to another node" },
        { "declared node with another address", world("\"computers\":[" + computer("a", "10.0.0.2", R"(,"node":"gw")") + R"(],"network":{"nodes":[["gw","10.0.0.1"]]})"),
            "computer/node address mismatch" },
        { "unknown service node", world(R"("services":[{"id":"s","kind":"wiki","node":"nowhere","port":0}])"), "unknown service node nowhere" },
        { "service port 0", world("\"computers\":[" + web + R"(],"services":[{"id":"s","kind":"wiki","node":"web","port":0}])"), "invalid service kind or port" },
        { "empty service kind", world("\"computers\":[" + web + R"(],"services":[{"id":"s","kind":"","node":"web"}])"), "invalid service kind or port" },
        { "duplicate listener", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web",[],8080,false],["b","shop","web",[],8080,false]])"),
            "duplicate service listener" },
        { "empty service domain", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web",["."]]])"), "empty service domain" },
        { "domain on two nodes", world("\"computers\":[" + web + "," + computer("db", "10.0.0.3")
                + R"(],"services":[["a","wiki","web",["Shop.Example."]],["b","shop","db",["shop.example"]]])"),
            "domain owned by different service nodes" },
        { "link to an unknown node", world("\"computers\":[" + web + R"(],"network":{"links":[["web","db"]]})"), "invalid network link" },
        { "link loss above a million", world("\"computers\":[" + web + R"(],"network":{"links":[["web","web",true,0,1000001]]})"), "invalid network link" },
        { "route via an unknown node", world("\"computers\":[" + web + R"(],"network":{"routes":[["web","web","gw"]]})"), "invalid route" },
        { "empty DNS name", world(R"("network":{"dns":[["","10.0.0.1"]]})"), "invalid DNS record" },
        { "repeated DNS name", world(R"("network":{"dns":[[".","10.0.0.1"],[".","10.0.0.1"]]})"), "invalid DNS record" },
        { "DNS names equal in domain form", world(R"("network":{"dns":[["Shop.","a"],["shop","b"]]})"), "invalid DNS record" },
        { "DNS target with a leading hyphen", world(R"("network":{"dns":[["a","-web"]]})"), "invalid DNS record" },
        { "DNS target with an empty label", world(R"("network":{"dns":[["a","a..b"]]})"), "invalid DNS record" },
        { "DNS resolver unknown", world(R"("network":{"dns":[["a","web-1",0,"ns"]]})"), "invalid DNS record" },
        { "service domain pointing elsewhere", world("\"computers\":[" + web + "," + computer("b", "10.0.0.9")
                + R"(],"services":[["s","shop","web",["shop"]]],"network":{"dns":[["SHOP.","10.0.0.9"]]})"),
            "service domain DNS points to a different node" },
        { "unknown gateway node", world("\"computers\":[" + web + R"(],"network":{"gateway":{"denied_pairs":[["web","gw"]]}})"), "unknown gateway policy node" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.definition), c.message);
    }
}

TEST(Validation, EdgesThatPass)
{
    const std::string web = computer("web", "10.0.0.2");
    // Ids need to be unique only within their own list, so x can name a computer, a service and a
    // node. IPv6 addresses are compared as text, so two spellings of one address count as
    // different. A computer's node is known to services, links, routes, DNS and gateway pairs
    // without being declared under network. A link loss of 1000000 is the last accepted value. A
    // user of blanks passes although a world id of blanks does not.
    const Case cases[] = {
        { "profile ids differing by a blank", R"({"id":"w","profiles":[["mac"],["mac "]]})", "" },
        { "ids shared across lists", world("\"computers\":[" + computer("x", "10.0.0.2") + R"(],"services":[["x","wiki","x",[],80,false]],"network":{"nodes":[["x","10.0.0.2"]]})"), "" },
        { "computers on their own undeclared nodes, referenced everywhere",
            world("\"computers\":[" + web + "," + computer("db", "10.0.0.3")
                + R"(],"services":[["s","wiki","web"]],"network":{"links":[["web","db",true,0,1000000]],"routes":[["web","db","db"]],)"
                + R"("dns":[["n","10.0.0.1",0,"db"]],"gateway":{"denied_pairs":[["db","web"]]}})"),
            "" },
        { "IPv6 texts that differ are different addresses", world(R"("network":{"nodes":[["a","fd00::1"],["b","fd00:0:0::1"]]})"), "" },
        { "a computer on a declared node with its address", world("\"computers\":[" + computer("a", "10.0.0.1", R"(,"node":"gw")") + R"(],"network":{"nodes":[["gw","10.0.0.1"]]})"), "" },
        { "user of blanks", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":"  "}])"), "" },
        { "one domain twice on one node", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web",["Shop.Example."],80,false],["b","shop","web",["shop.example"],81,false]])"), "" },
        { "DNS name of only a dot, once", world(R"("network":{"dns":[[".","10.0.0.1"]]})"), "" },
        { "DNS targets at the edges", world(R"("network":{"dns":[["a","web-1"],["b","1.2.3.256"],["c","fd00::1"]]})"), "" },
        { "service domain DNS to an address nobody owns", world("\"computers\":[" + web + R"(],"services":[["s","shop","web",["shop"]]],"network":{"dns":[["SHOP","10.9.9.9"]]})"), "" },
        { "service domain DNS to its own node", world("\"computers\":[" + web + R"(],"services":[["s","shop","web",["shop"]]],"network":{"dns":[["shop.","10.0.0.2"]]})"), "" },
        { "one TLS service and others without", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web"],["b","shop","web",[],8080,false],["c","bank","web",[],8081,false]])"), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.definition), c.message);
    }
}

TEST(Validation, FirstFailureInCheckOrderWins)
{
    const std::string web = computer("web", "10.0.0.2");
    // Each definition breaks at least two rules and expects the message of the one checked first.
    // Ids come before details, in the order profiles, computers, services, nodes. Then follow node
    // addresses, computers, services, links, routes, DNS records, service domains and gateway
    // pairs. Within a computer the order is node clash, profile, user, address. Moving a check
    // changes the message reported for such a world even when the same worlds are refused.
    const Case cases[] = {
        { "schema version before the blank id", R"({"schema_version":2,"id":" ","profiles":[{"id":""}]})", "unsupported world schema version" },
        { "world id before the profiles", R"({"id":"","profiles":[{"id":""}]})", "world id is empty" },
        { "profiles before computers", R"({"id":"w","profiles":[["p"],["p"]],"computers":[)" + web + "," + web + "]}", "empty or duplicate profile id: p" },
        { "computers before services", world("\"computers\":[" + web + "," + web + R"(],"services":[["s","k","n"],["s","k","n"]])"), "empty or duplicate computer id: web" },
        { "services before nodes", world(R"("services":[["s","k","n"],["s","k","n"]],"network":{"nodes":[["n","x"],["n","x"]]})"), "empty or duplicate service id: s" },
        { "node ids before node addresses", world(R"("network":{"nodes":[["a","bad"],["a","bad"]]})"), "empty or duplicate node id: a" },
        { "node addresses before computers", world("\"computers\":[" + web + "," + computer("x", "10.0.0.2", R"(,"node":"web")") + R"(],"network":{"nodes":[["n","bad"]]})"),
            "invalid node address bad" },
        { "node clash before the profile", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":"u","node":"db"},{"id":"db","profile":"none","address":"x","user":""}])"),
            "multiple computers own one node" },
        { "profile before user", world(R"("computers":[{"id":"a","profile":"none","address":"x","user":""}])"), "unknown profile none" },
        { "user before address", world(R"("computers":[{"id":"a","profile":"p","address":"x","user":""}])"), "computer user is empty" },
        { "another node's address before the mismatch", world("\"computers\":[" + computer("a", "10.0.0.3", R"(,"node":"gw")") + R"(],"network":{"nodes":[["gw","10.0.0.1"],["other","10.0.0.3"]]})"),
            "computer address belongs to another node" },
        { "unknown node before kind and port", world(R"("services":[{"id":"s","kind":"","node":"nowhere","port":0}])"), "unknown service node nowhere" },
        { "services before links", world("\"computers\":[" + web + R"(],"services":[["s","","web"]],"network":{"links":[["x","y"]]})"), "invalid service kind or port" },
        { "links before routes", world(R"("network":{"links":[["x","y"]],"routes":[["x","y"]]})"), "invalid network link" },
        { "routes before DNS", world(R"("network":{"routes":[["x","y"]],"dns":[["","x"]]})"), "invalid route" },
        { "DNS before service domains", world("\"computers\":[" + web + "," + computer("b", "10.0.0.9")
                + R"(],"services":[["s","shop","web",["shop"]]],"network":{"dns":[["shop","10.0.0.9"],["","x"]]})"),
            "invalid DNS record" },
        { "service domains before gateway pairs", world("\"computers\":[" + web + "," + computer("b", "10.0.0.9")
                + R"(],"services":[["s","shop","web",["shop"]]],"network":{"dns":[["shop","10.0.0.9"]],"gateway":{"denied_pairs":[["x","y"]]}})"),
            "service domain DNS points to a different node" },
    };
    // In the node clash row computer a is valid; the second computer, db, breaks four rules at
    // once (clash, unknown profile, empty user, bad address), and the clash is reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.definition), c.message);
    }
}

// Two services that would share a listener once their TLS port is counted, and user
// names that would not stay one directory under /home.
TEST(Validation, RefusesDerivedListenerClashesAndPathLikeUsers)
{
    const std::string web = computer("web", "10.0.0.2");
    // A service with TLS listens on port 443 besides its declared port, and TLS is on unless the
    // sixth field says false. Service a with no port given and b on 8080 thus clash on 443
    // although their declared ports differ. If the declared ports are the same, as with 443 twice,
    // the plain message comes first. Listeners are kept per node, so web and db can both have 443.
    // A declared 443 clashes with a derived one whichever service is listed first.
    const Case cases[] = {
        { "both listen on 443 through tls", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web"],["b","shop","web",[],8080]])"),
            "duplicate service listener on TLS port 443" },
        { "declared 443 after a derived one", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web"],["b","shop","web",[],443,false]])"),
            "duplicate service listener on TLS port 443" },
        { "derived 443 after a declared one", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web",[],443,false],["b","shop","web",[],80]])"),
            "duplicate service listener on TLS port 443" },
        { "declared ports clash first", world("\"computers\":[" + web + R"(],"services":[["a","wiki","web",[],443],["b","shop","web",[],443]])"),
            "duplicate service listener" },
        { "443 on different nodes", world("\"computers\":[" + web + "," + computer("db", "10.0.0.3") + R"(],"services":[["a","wiki","web"],["b","shop","db"]])"), "" },
        { "user with a slash", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":"../root"}])"), "invalid computer user ../root" },
        { "user dot", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":"."}])"), "invalid computer user ." },
        { "user dot dot", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":".."}])"), "invalid computer user .." },
        { "user with dots inside", world(R"("computers":[{"id":"a","profile":"p","address":"10.0.0.2","user":"a..b"}])"), "" },
    };
    // The refused users are exactly "." or "..", or contain a slash. Dots within a longer name
    // such as a..b pass, because it still names a single directory.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.definition), c.message);
    }
}

} // namespace
