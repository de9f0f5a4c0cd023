#pragma once

#include <exception>

#include "kit/value.hpp"

namespace sonavik::error {

inline constexpr const char* report_file = "error-report.edn";

// The failure description of a caught failure: via, trace, cause (and data,
// phase where the failure carries them).
kit::Record describe(std::exception_ptr failure);

kit::Record create_report(const kit::Record& arguments, const kit::Record& options,
                          const kit::Record& error);

// Renders the report whole, then creates or truncates the report file and
// writes it. Failures pass to the caller.
void write_report(const kit::Record& report);

}  // namespace sonavik::error
