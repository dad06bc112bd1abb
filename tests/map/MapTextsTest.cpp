// The texts of the map that depend on the workstation: the import time in its local time.

#include <gtest/gtest.h>

#include <QByteArray>
#include <ctime>

#include "map/model/MapTexts.h"
#include "platform/text/RegionalSettings.h"

namespace {

// A workstation's time zone for the length of a test.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZone() {
    if (had_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  QByteArray saved_;
  bool had_;
};

TEST(MapTexts, TheImportTimeIsTheWorkstationsLocalTime) {
  const TimeZone brasilia("<-03>3");  // three hours west of Greenwich, no summer time
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"2024-03-15T10:20:30Z", "15/03/2024 07:20:30"},
      {"2024-03-16T01:00:00Z", "15/03/2024 22:00:00"},  // the day before, locally
      {"não é uma data", "não é uma data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quotationmap::texts::importTime(QString::fromUtf8(c.stored), sup::FormatSettings::ptBR()),
              QString::fromUtf8(c.shown))
        << c.stored;
  }
}

}  // namespace
