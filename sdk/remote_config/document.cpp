/*
 * Turns a JSON text into a document of values, fetch outcomes and a fetch time, or into one
 * message that says what is wrong and where. ReadDocument loads a file and gives its text to
 * ParseDocument, which parses it and checks the parts with the helpers above it. A helper refuses
 * a part by throwing Bad, which ParseDocument catches and returns as a problem with the source's
 * name in front. The first problem ends the check, and no half-filled document is returned.
 */
#include "sdk/remote_config/document.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "sdk/common/json_error.hpp"
#include "sdk/common/read_file.hpp"

namespace sdk::remote_config {

namespace {

using nlohmann::json;

// A type of its own, so that the catch in ParseDocument takes these refusals and lets other
// exceptions, such as a failed allocation, pass.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses a misspelt key that would otherwise go unnoticed: "fetch_second" is an error, not a
// silent return to the default time. Call it once j is known to be an object, because items() on
// an array gives the indexes as keys.
void OnlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
    for (auto& [k, v] : j.items()) {
        bool ok = false;
        for (const char* a : keys) ok = ok || k == a;
        if (!ok) throw Bad(where + ": unknown key \"" + k + "\"");
    }
}

// The unsigned test must come before is_number_integer, which is true for unsigned numbers too and
// would skip the range check. 5 becomes an Integer and 5.0 a Real; null, arrays and objects are
// refused.
Value ReadValue(const json& v, const std::string& where) {
    if (v.is_string()) return Value::Text(v.get<std::string>());
    if (v.is_boolean()) return Value::Boolean(v.get<bool>());
    if (v.is_number_unsigned()) {
        // 9223372036854775807 still passes; one more is refused, as it does not fit in int64_t.
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            throw Bad(where + " is outside the 64-bit integer range");
        return Value::Integer(static_cast<int64_t>(v.get<uint64_t>()));
    }
    if (v.is_number_integer()) return Value::Integer(v.get<int64_t>());
    if (v.is_number_float()) return Value::Real(v.get<double>());
    throw Bad(where + " must be a text, a number or true/false");
}

// Ties each extra key to its outcome: until belongs to throttled and message to error. The order
// of the refuse calls carries this rule, so a new outcome with a key of its own must be handled
// before the refusal of that key. A success with a message gets past the check of until and fails
// at that of message.
FetchOutcome ReadOutcome(const json& j, const std::string& where) {
    if (!j.is_object()) throw Bad(where + " must be an object");
    OnlyKeys(j, where, {"outcome", "until", "message"});
    auto o = j.find("outcome");
    if (o == j.end() || !o->is_string()) throw Bad(where + ".outcome must be a text");
    std::string name = o->get<std::string>();
    FetchOutcome out;
    auto refuse = [&](const char* key) {
        if (j.contains(key))
            throw Bad(where + "." + key + " does not belong to the outcome \"" + name + "\"");
    };
    if (name == "throttled") {
        refuse("message");
        auto u = j.find("until");
        if (u == j.end()) throw Bad(where + ".until is missing (when the throttling ends)");
        if (!u->is_number() || !std::isfinite(u->get<double>()))
            throw Bad(where + ".until must be a number of seconds");
        out.kind = FetchOutcome::Throttled;
        out.throttledUntil = u->get<double>();
        return out;
    }
    refuse("until");
    if (name == "error") {
        out.kind = FetchOutcome::Error;
        // Stands when the document gives no message; an empty text in the document replaces it.
        out.message = "the server reported an error";
        if (auto m = j.find("message"); m != j.end()) {
            if (!m->is_string()) throw Bad(where + ".message must be a text");
            out.message = m->get<std::string>();
        }
        return out;
    }
    refuse("message");
    if (name == "success")
        out.kind = FetchOutcome::Success;
    else if (name == "pending")
        out.kind = FetchOutcome::Pending;
    else if (name == "no_network")
        out.kind = FetchOutcome::NoNetwork;
    else
        throw Bad(where +
                  ".outcome must be one of \"success\", \"error\", \"throttled\", "
                  "\"pending\", \"no_network\" (got \"" +
                  name + "\")");
    return out;
}

}  // namespace

// source serves only as the start of a message, as in "a.json: values.x must be a text, a number
// or true/false".
ParseResult ParseDocument(std::string_view text, const std::string& source) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        return {std::nullopt, source + ": not valid JSON (" + DescribeParseError(e) + ")"};
    }
    Document doc;
    try {
        if (!root.is_object()) throw Bad("the document must be an object");
        OnlyKeys(root, "the document", {"values", "fetch", "fetch_seconds"});
        auto values = root.find("values");
        if (values == root.end()) throw Bad("\"values\" is missing");
        if (!values->is_object()) throw Bad("\"values\" must be an object");
        for (auto& [k, v] : values->items()) {
            // A key written twice in the text arrives here once, because the parser keeps the last
            // of them.
            if (k.empty()) throw Bad("values: a key must not be empty");
            doc.values.emplace(k, ReadValue(v, "values." + k));
        }
        if (auto f = root.find("fetch"); f != root.end()) {
            // An array gives its outcomes in order, and a single object counts as a list of one.
            // An empty array adds none, just like a missing "fetch".
            if (f->is_array()) {
                for (size_t i = 0; i < f->size(); ++i)
                    doc.outcomes.push_back(
                        ReadOutcome((*f)[i], "fetch[" + std::to_string(i) + "]"));
            } else {
                doc.outcomes.push_back(ReadOutcome(*f, "fetch"));
            }
        }
        if (auto s = root.find("fetch_seconds"); s != root.end()) {
            if (!s->is_number() || !std::isfinite(s->get<double>()) || s->get<double>() < 0)
                throw Bad("fetch_seconds must be a number of seconds, at least 0");
            doc.fetchSeconds = s->get<double>();
        }
    } catch (const Bad& e) {
        return {std::nullopt, source + ": " + e.what()};
    }
    return {std::move(doc), {}};
}

// The path is the source too, so reading and parsing problems begin alike. An empty file is read
// without a problem and then refused as not valid JSON.
ParseResult ReadDocument(const std::filesystem::path& file) {
    const FileText read = ReadWholeFile(file);
    if (!read.text) return {std::nullopt, file.string() + ": " + read.problem};
    return ParseDocument(*read.text, file.string());
}

std::filesystem::path DefaultDocumentPath() {
    return std::filesystem::path(SUGARLOOP_SDK_CONTENT_DIR) / "remote_config.json";
}

}  // namespace sdk::remote_config
