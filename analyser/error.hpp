// The error report: what a failed run leaves for the user to send back.
#pragma once

#include <exception>

#include "kit/value.hpp"

namespace sonavik::error {

inline constexpr const char* report_file = "error-report.edn";

// The failure description of a caught failure: `via` (one entry per failure
// of the cause chain, outermost first), `trace` (the frames of the innermost
// failure) and `cause` (the innermost failure's message, when it has one).
kit::Record describe(std::exception_ptr failure);

kit::Record create_report(const kit::Record& arguments, const kit::Record& options,
                          const kit::Record& error);

// Renders the report whole, then creates or truncates the report file and
// writes it. Failures pass to the caller.
void write_report(const kit::Record& report);

}  // namespace sonavik::error
