#pragma once
// The remote configuration server: a JSON document with the values it serves and, optionally,
// what its fetches do (format in sdk/remote_config/README.md). A document is read whole: either
// every value is taken or, when anything in it is wrong, none is.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/remote_config/value.hpp"

namespace sdk::remote_config {

struct FetchOutcome {
    enum Kind { Success, Error, Throttled, Pending, NoNetwork } kind = Success;
    double throttledUntil = 0;  // Throttled: the simulated time the throttling ends
    std::string message;        // Error
};

struct Document {
    std::map<std::string, Value, std::less<>> values;
    // Fetches use these in order, the last one again and again; empty: every fetch succeeds.
    std::vector<FetchOutcome> outcomes;
    double fetchSeconds = 0.5;  // from the request to the answer
};

struct ParseResult {
    std::optional<Document> document;
    std::string error;  // "FILE: reason" when there is no document
};

ParseResult ParseDocument(std::string_view text, const std::string& source);
ParseResult ReadDocument(const std::filesystem::path& file);

// content/remote_config.json: the values a fresh install gets.
std::filesystem::path DefaultDocumentPath();

}  // namespace sdk::remote_config
