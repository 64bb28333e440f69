/*
 * Binds the host's exported services for a run and calls them. BindHost loads the host executable
 * from the folder the platform reports and stores each named service's address in one process-wide
 * table, in the order of the names, then the optional turn service. ReleaseHost unloads the
 * module. CodeTurn and ISBNChkFunc call through the stored addresses, and do nothing or answer
 * empty when an address is null.
 */
#include "common/host_services.h"

#include <array>
#include <exception>

#include "platform/platform.h"

namespace orvel {

namespace {

struct HostBinding {
  Platform::ModuleHandle module = nullptr;
  std::array<void*, kHostServiceNames.size()> services{};
  CodeTurnFunction code_turn = nullptr;  // optional
};

HostBinding& Binding() {
  // Created on first use and never deleted, so the binding stays usable even during static
  // destruction.
  static HostBinding* const binding = new HostBinding();
  return *binding;
}

// Found at compile time; the assert stops the build if the name leaves the list.
constexpr std::size_t kIsbnCheckIndex = HostServiceIndex("ISBNChkFunc");
static_assert(kIsbnCheckIndex < kHostServiceNames.size());

}  // namespace

bool BindHost(Platform& platform) {
  HostBinding& binding = Binding();
  binding.services.fill(nullptr);
  binding.code_turn = nullptr;
  try {
    std::string path =
        platform.ExecutableFolder() + platform.PathSeparator() + kHostExecutableName;
    binding.module = platform.LoadModule(path);
    // There is no return here: the loop's first look-up then gives null, so the user sees this
    // message and then the missing-service one.
    if (binding.module == nullptr) {
      platform.ShowErrorMessage(path + std::string("がありません。"_sj));
    }
    for (std::size_t i = 0; i < kHostServiceNames.size(); ++i) {
      void* address = binding.module == nullptr
                          ? nullptr
                          : platform.FindSymbol(binding.module, kHostServiceNames[i]);
      if (address == nullptr) {
        platform.ShowErrorMessage(
            "関数がありません。Quorbel、または、プラグインのバージョンが古い可能性があります。"_sj);
        return false;
      }
      binding.services[i] = address;
    }
    binding.code_turn =
        reinterpret_cast<CodeTurnFunction>(platform.FindSymbol(binding.module, kCodeTurnServiceName));
    return true;
  } catch (const std::exception&) {
    ReleaseHost(platform);
    return false;
  }
}

void ReleaseHost(Platform& platform) {
  HostBinding& binding = Binding();
  if (binding.module != nullptr) {
    platform.ReleaseModule(binding.module);
    binding.module = nullptr;
  }
  binding.code_turn = nullptr;
}

void CodeTurn(int number, int count, std::string_view code) {
  CodeTurnFunction turn = Binding().code_turn;
  if (turn == nullptr) return;
  const Text argument(code);
  turn(number, count, argument.c_str());
}

Text ISBNChkFunc(std::string_view code) {
  auto check = reinterpret_cast<IsbnCheckFunction>(Binding().services[kIsbnCheckIndex]);
  if (check == nullptr) return Text();
  Text argument(code);
  const char* result = check(argument.c_str());
  return result == nullptr ? Text() : Text(result);
}

}  // namespace orvel
