// The remote configuration document: either refused with a reason naming the source, or read
// whole into values whose every typed reading is safe, and fetch timings that are finite.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "sdk/remote_config/document.hpp"

using namespace sdk::remote_config;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseResult r = ParseDocument(text, "fuzz.json");
    if (!r.document) {
        fuzz::Check(r.error.rfind("fuzz.json: ", 0) == 0,
                    "a refusal that does not name the source");
        return 0;
    }
    fuzz::Check(r.error.empty(), "a document with an error");
    const Document& d = *r.document;
    fuzz::Finite(d.fetchSeconds, "fetch_seconds");
    fuzz::Check(d.fetchSeconds >= 0, "negative fetch_seconds");
    for (const FetchOutcome& o : d.outcomes) fuzz::Finite(o.throttledUntil, "a throttled until");
    for (const auto& [key, value] : d.values) {
        fuzz::Check(!key.empty() && value.exists(), "an empty key or a missing value");
        (void)value.AsInt64();
        (void)value.AsBool();
        const std::string text = value.AsText();
        // A number read back from its text is the same kind of thing the game will see.
        if (value.kind() == Value::Kind::Integer)
            fuzz::Check(Value::Text(text).AsInt64() == value.AsInt64(),
                        "an integer that does not read back from its text");
    }
    return 0;
}
