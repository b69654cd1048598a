// Archive names: which are servers, every form of password left out of the
// name that messages show, and the schema taken out of what libpq is given.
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
      {"postgresql://h/db?password=s1&password=s2", "postgresql://h/db", "s2"},
      {"postgresql://h/db?host=/run/pg&password=s1&password=s2&sslmode=require",
       "postgresql://h/db?host=/run/pg&sslmode=require", "s2"},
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

TEST(ArchiveName, TheSchemaIsTakenOutOfTheConnectionStringInEveryForm) {
  const struct {
    const char* name;
    const char* connection;
    const char* schema;
  } cases[] = {
      {"postgresql://db.example/fleet?schema=north", "postgresql://db.example/fleet", "north"},
      {"postgresql:///fleet?schema=Flotte%20Nord&host=/run/pg", "postgresql:///fleet?host=/run/pg", "Flotte Nord"},
      {"postgresql:///fleet?host=/run/pg&schema=north", "postgresql:///fleet?host=/run/pg", "north"},
      {"postgresql:///fleet?host=/run/pg&schema=a&sslmode=require", "postgresql:///fleet?host=/run/pg&sslmode=require",
       "a"},
      {"host=/run/pg schema='Flotte \\'Nord\\'' dbname=fleet", "host=/run/pg dbname=fleet", "Flotte 'Nord'"},
      {"dbname=fleet schema=north", "dbname=fleet", "north"},
      {"postgresql:///fleet?schema=a&schema=b&host=/run/pg", "postgresql:///fleet?host=/run/pg", "b"},
      {"dbname=fleet", "dbname=fleet", "trackctl"},
      {"postgresql://db.example/fleet", "postgresql://db.example/fleet", "trackctl"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionString(c.name), c.connection) << c.name;
    EXPECT_EQ(ArchiveSchemaName(c.name), c.schema) << c.name;
  }
  EXPECT_EQ(ShownArchiveName("postgresql:///fleet?password=s3cret"), "postgresql:///fleet");
}

}  // namespace
}  // namespace trackctl
