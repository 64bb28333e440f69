// The host's services for the batch run's tests: the host's check, which
// records its calls and answers as korvane.exe does unless a test says
// otherwise, the optional turn service, and the fifteen that do nothing.
#ifndef ORVEL_TESTS_UNIT_FAKE_HOST_H_
#define ORVEL_TESTS_UNIT_FAKE_HOST_H_

#include <string>
#include <vector>

#include "common/host_interface.h"
#include "host/isbn_check.h"
#include "platform/platform_fake.h"

namespace orvel::testing_support {

struct FakeHost {
  std::vector<std::string> check_calls;  // the codes ISBNChkFunc was asked about
  std::vector<int> turns;                // the numbers OrvelCodeTurn was told of
  std::string check_answer;              // when not empty, every check's answer
  bool check_answers_null = false;
};

inline FakeHost& TheFakeHost() {
  static FakeHost host;
  return host;
}

inline const char* ORVEL_STDCALL FakeIsbnCheck(const char* code) {
  static std::string answer;
  FakeHost& host = TheFakeHost();
  host.check_calls.emplace_back(code);
  if (host.check_answers_null) return nullptr;
  answer = host.check_answer.empty() ? korvane::NormaliseCode(code) : host.check_answer;
  return answer.c_str();
}

inline void ORVEL_STDCALL FakeCodeTurn(std::int32_t number, std::int32_t, const char*) {
  TheFakeHost().turns.push_back(number);
}

inline int ORVEL_STDCALL OtherService() { return 0; }

// Makes `platform`'s host module export the services, and starts the
// record of calls afresh. With `turns`, the host exports the turn service.
inline FakeHost& InstallFakeHost(FakePlatform& platform, bool turns = false) {
  TheFakeHost() = FakeHost();
  for (const char* name : kHostServiceNames) {
    platform.host_symbols[name] = reinterpret_cast<void*>(&OtherService);
  }
  platform.host_symbols["ISBNChkFunc"] = reinterpret_cast<void*>(&FakeIsbnCheck);
  if (turns) platform.host_symbols[kCodeTurnServiceName] = reinterpret_cast<void*>(&FakeCodeTurn);
  return TheFakeHost();
}

}  // namespace orvel::testing_support

#endif  // ORVEL_TESTS_UNIT_FAKE_HOST_H_
