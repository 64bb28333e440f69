// A platform that hands every call on to another one: a test or tool
// overrides the few calls it changes and keeps the rest.
#ifndef ORVEL_PLATFORM_PLATFORM_WRAPPER_H_
#define ORVEL_PLATFORM_PLATFORM_WRAPPER_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace orvel {

// Every override hands its arguments and result through unchanged. When the target calls its own
// methods, those calls do not come back through the wrapper.
class PlatformWrapper : public Platform {
 public:
  // The target is held by reference, not owned, and must outlive the wrapper.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  // Lets an override change its arguments or result and still make the target's call.
  Platform& target() { return target_; }

  ModuleHandle LoadModule(const std::string& path) override { return target_.LoadModule(path); }
  void* FindSymbol(ModuleHandle module, const char* name) override {
    return target_.FindSymbol(module, name);
  }
  void ReleaseModule(ModuleHandle module) override { target_.ReleaseModule(module); }
  std::string ExecutableFolder() override { return target_.ExecutableFolder(); }
  std::string PluginFolder() override { return target_.PluginFolder(); }
  std::unique_ptr<Downloader> OpenDownloader(const DownloadSettings& settings,
                                             DownloadWaiting waiting) override {
    // `waiting` is taken by value, so it is moved on rather than copied.
    return target_.OpenDownloader(settings, std::move(waiting));
  }
  std::unique_ptr<Workers> StartWorkers(int count) override {
    return target_.StartWorkers(count);
  }
  void ShowErrorMessage(std::string_view text) override { target_.ShowErrorMessage(text); }
  void ShowMessage(std::string_view text) override { target_.ShowMessage(text); }
  bool FileExists(const std::string& path) override { return target_.FileExists(path); }
  bool FolderExists(const std::string& path) override { return target_.FolderExists(path); }
  bool RemoveFile(const std::string& path) override { return target_.RemoveFile(path); }
  bool ReadWholeFile(const std::string& path, std::string* contents) override {
    return target_.ReadWholeFile(path, contents);
  }
  bool WriteWholeFile(const std::string& path, std::string_view contents) override {
    return target_.WriteWholeFile(path, contents);
  }
  bool AppendToFile(const std::string& path, std::string_view contents) override {
    return target_.AppendToFile(path, contents);
  }
  std::unique_ptr<PageSink> OpenPageFile(const std::string& path) override {
    return target_.OpenPageFile(path);
  }
  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return target_.ReplaceFile(from, to);
  }
  bool CreateFolders(const std::string& path) override { return target_.CreateFolders(path); }
  std::vector<FolderEntry> ListFolder(const std::string& path) override {
    return target_.ListFolder(path);
  }
  std::string ReadIniString(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& default_value) override {
    return target_.ReadIniString(path, section, key, default_value);
  }
  bool DeliverPendingMessages() override { return target_.DeliverPendingMessages(); }
  // Taking the separator from the target keeps paths built with it matching the target's files.
  char PathSeparator() const override { return target_.PathSeparator(); }
  std::string EnvironmentValue(const char* name) override { return target_.EnvironmentValue(name); }
  // The clocks and Sleep come from the target as well, so a target whose time moves only by hand
  // keeps that behaviour when wrapped.
  std::chrono::milliseconds SteadyNow() override { return target_.SteadyNow(); }
  std::chrono::system_clock::time_point WallClock() override { return target_.WallClock(); }
  void Sleep(std::chrono::milliseconds time) override { target_.Sleep(time); }

 private:
  Platform& target_;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_PLATFORM_WRAPPER_H_
