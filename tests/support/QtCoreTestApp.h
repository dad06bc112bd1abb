#pragma once
// A QCoreApplication for a GoogleTest binary that needs one (Qt SQL loads its drivers
// through it). Include this header in one source file of the binary; the application
// exists while the tests run. Binaries that need widgets create a QApplication instead.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace sup::test {

class QtCoreTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "sup-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

inline ::testing::Environment* const kQtCoreTestApp = ::testing::AddGlobalTestEnvironment(new QtCoreTestApp);

}  // namespace sup::test
