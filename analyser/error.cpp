#include "analyser/error.hpp"

#include <cxxabi.h>  // __cxa_demangle, to name foreign exception types

#include <cstdlib>  // free
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "kit/edn.hpp"
#include "kit/failure.hpp"
#include "kit/io.hpp"

namespace sonavik::error {

namespace {

// One failure of the chain, in the shape the report needs.
struct Link {
  std::string type;
  std::optional<std::string> message;
  std::optional<kit::Place> at;
  std::exception_ptr cause;
};

// "std::runtime_error" reads as the bare name std.runtime_error.
std::string type_name(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  const std::string_view full = status == 0 && demangled ? demangled.get() : type.name();
  std::string name;
  for (std::size_t at = 0; at < full.size(); ++at) {
    const bool scope = full.substr(at, 2) == "::";
    name += scope ? '.' : full[at];
    if (scope) ++at;
  }
  return name;
}

Link link_of(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const kit::Failure& f) {
    return {f.kind(), f.message(), f.where(), f.cause()};
  } catch (const std::exception& e) {
    const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
    return {type_name(typeid(e)), e.what(), std::nullopt, nested ? nested->nested_ptr() : nullptr};
  } catch (...) {
    return {"unknown-exception", std::nullopt, std::nullopt, nullptr};
  }
}

kit::Value frame(const kit::Place& at) {
  return kit::Seq{kit::Symbol{std::string(at.unit)}, kit::Symbol{std::string(at.operation)},
                  at.file.empty() ? kit::Value(kit::Nil{}) : kit::Value(at.file),
                  kit::Value(std::int64_t{at.line})};
}

kit::Record chain_entry(const Link& link) {
  kit::Record entry = kit::Record{}.put("type", kit::Symbol{link.type});
  if (link.message) entry = entry.put("message", *link.message);
  if (link.at) entry = entry.put("at", frame(*link.at));
  return entry;
}

}  // namespace

kit::Record describe(const std::exception_ptr& failure) {
  std::vector<Link> chain;
  for (std::exception_ptr at = failure; at; at = chain.back().cause)
    chain.push_back(link_of(at));

  kit::Seq via;
  for (const Link& link : chain)
    via.emplace_back(chain_entry(link));
  kit::Seq trace;
  std::optional<std::string> cause;
  if (!chain.empty()) {
    // The only frame a failure knows is the place that raised it.
    if (chain.back().at) trace.push_back(frame(*chain.back().at));
    cause = chain.back().message;
  }
  // cppcheck-suppress accessMoved ; each value is moved once, into its own entry
  kit::Record description = kit::Record{}.put("via", std::move(via)).put("trace", std::move(trace));
  if (cause) description = description.put("cause", *cause);
  return description;
}

kit::Record create_report(const kit::Record& arguments, const kit::Record& options,
                          const kit::Record& error) {
  return kit::Record{}.put("args", arguments).put("opts", options).put("error", error);
}

void write_report(const kit::Record& report) {
  // Rendered whole first, so a failure here leaves an older report intact.
  const std::string text = kit::edn::pretty(report);
  kit::io::write_file(report_file, text);
}

}  // namespace sonavik::error
