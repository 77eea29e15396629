#pragma once
// A private registry file and endpoint directory per test, and the platform
// started around it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/constants.h"
#include "platform/endpoint.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "resources/resource_script.h"

// Runs the entry routine and closes the main window from outside (the close
// request) the first time the program is idle. `whileRunning` runs there, on
// the running program; a program that ends before it ran fails the test, so
// its assertions cannot be skipped unseen.
inline int RunOnce(const char16_t* commandLine, const std::function<void()>& whileRunning = {}) {
  bool closed = false;
  bool ranWithWindow = false;
  pf::SetIdleHandler([&](const pf::IdleRequest&) {
    if (closed) return;
    closed = true;
    ranWithWindow = App.MainWindow != nullptr;
    if (whileRunning) whileRunning();
    if (App.MainWindow != nullptr) pf::PostMessage(App.MainWindow, pf::kMsgCloseRequest, 0, 0);
  });
  const int code = CorvellaMain(nullptr, nullptr, commandLine, pf::kShowNormal);
  pf::SetIdleHandler({});
  // The run ended with ShutDown, after which the program allocates nothing;
  // the test goes on reading what it left (settings), so it starts afresh.
  ClearShutDownForTests();
  if (whileRunning) {
    EXPECT_TRUE(closed) << "the program ended before it was idle: the checks while running never ran";
    EXPECT_TRUE(ranWithWindow) << "the program was idle without a main window";
  }
  return code;
}

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by a hash of the test's name: a long name would make the
    // endpoint's socket path too long for its address, and the program would
    // then run without an endpoint (a second copy could not find it).
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    char tag[24];
    std::snprintf(tag, sizeof tag, "%016zx", std::hash<std::string>{}(name));
    dir_ = std::filesystem::temp_directory_path() / ("corvella-app-" + std::to_string(::getpid()) + "-" + tag);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "run");
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    registry_ = (dir_ / "registry.reg").string();
    ::setenv("CORVELLA_REGISTRY", registry_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    ASSERT_FALSE(pf::EndpointPath().empty()) << "no endpoint can be made under " << dir_;
    pf::SetLocalDateOverride(pf::LocalDate{2008, 9, 30});  // 1 Tishrei 5769: lesson 1
    pf::SetMessageBoxAnswerer([this](const pf::MessageBoxCall& call) {
      boxes_.push_back(call);
      return answer_;
    });
    InstallProgramResources();
    ASSERT_TRUE(pf::StartPlatform());
  }

  void TearDown() override {
    pf::StopPlatform();
    pf::SetMessageBoxAnswerer({});
    pf::SetLocalDateOverride(std::nullopt);
    SetAllocFailureAt(0);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::string registry_;
  std::vector<pf::MessageBoxCall> boxes_;
  int answer_ = pf::kIdOk;
};
