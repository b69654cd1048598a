// Archive names: which are servers, and every form of password left out of the
// name that messages show.
#include "archive/archive_name.h"

#include <gtest/gtest.h>

namespace trackctl {
namespace {

TEST(ArchiveName, ConnectionStringsAreServersAndFileNamesAreNot) {
  for (const char* server : {"postgresql://bench@db.example/fleet", "postgres:///fleet", "host=/run/pg dbname=fleet",
                             "  dbname = fleet", "service=fleet"}) {
    EXPECT_TRUE(IsServerArchiveName(server)) << server;
  }
  for (const char* file : {"tracks.gpkg", "/srv/fleet/fleet.gpkg", "./a=b.gpkg", "postgresql.gpkg", "=x", ""}) {
    EXPECT_FALSE(IsServerArchiveName(file)) << file;
  }
}

TEST(ArchiveName, ThePasswordIsLeftOutOfEveryForm) {
  const struct {
    const char* name;
    const char* shown;
    const char* password;
  } cases[] = {
      {"postgresql://bench:s3cret@db.example:5433/fleet", "postgresql://bench@db.example:5433/fleet", "s3cret"},
      {"postgres://bench:s3cret@/fleet?host=/run/pg", "postgres://bench@/fleet?host=/run/pg", "s3cret"},
      {"postgresql:///fleet?password=s3cret&host=/run/pg", "postgresql:///fleet?host=/run/pg", "s3cret"},
      {"postgresql:///fleet?host=/run/pg&pass%77ord=s3cret", "postgresql:///fleet?host=/run/pg", "s3cret"},
      {"postgresql://db.example/fleet?sslmode=require", "postgresql://db.example/fleet?sslmode=require", ""},
      {"host=/run/pg password=s3cret dbname=fleet", "host=/run/pg dbname=fleet", "s3cret"},
      {"host=/run/pg password = 'it\\'s secret' dbname=fleet", "host=/run/pg dbname=fleet", "'it\\'s secret'"},
      {"dbname=fleet password=s3cret", "dbname=fleet", "s3cret"},
      {"fleet.gpkg", "fleet.gpkg", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownArchiveName(c.name), c.shown) << c.name;
    EXPECT_EQ(PasswordInArchiveName(c.name), c.password) << c.name;
  }
}

}  // namespace
}  // namespace trackctl
