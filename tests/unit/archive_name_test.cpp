// Archive names: which are servers, every form of password left out of the
// name that messages show, and the schema taken out of what libpq is given.
#include "archive/archive_name.h"
#include "archive/postgres/connection_string.h"

#include <optional>
#include <string>
#include <vector>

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

TEST(ArchiveName, ThePasswordIsLeftOutOfEveryFormAsLibpqReadsIt) {
  const struct {
    const char* name;
    const char* shown;
    const char* password;  // as libpq takes it; where it would split it, all that may be the password
  } cases[] = {
      {"postgresql://bench:s3cret@db.example:5433/fleet", "postgresql://bench@db.example:5433/fleet", "s3cret"},
      {"postgres://bench:s3cret@/fleet?host=/run/pg", "postgres://bench@/fleet?host=/run/pg", "s3cret"},
      {"postgresql:///fleet?password=s3cret&host=/run/pg", "postgresql:///fleet?host=/run/pg", "s3cret"},
      {"postgresql:///fleet?host=/run/pg&pass%77ord=s3cret", "postgresql:///fleet?host=/run/pg", "s3cret"},
      {"postgresql://db.example/fleet?sslmode=require", "postgresql://db.example/fleet?sslmode=require", ""},
      {"postgresql://h/db?password=s1&password=s2", "postgresql://h/db", "s2"},
      {"postgresql://h/db?host=/run/pg&password=s1&password=s2&sslmode=require",
       "postgresql://h/db?host=/run/pg&sslmode=require", "s2"},
      // Reserved characters, encoded: the userinfo ends at the '@'.
      {"postgresql://qm:S3c%3Fr3t%23x%2F%40%3A%26%3D%25%20@db/fleet?schema=n", "postgresql://qm@db/fleet?schema=n",
       "S3c?r3t#x/@:&=% "},
      // Raw '?', '#', ':', '&', '=' and ' ': libpq scans for '@' or '/' only.
      {"postgresql://qm:S3c?r3t#x@db/fleet", "postgresql://qm@db/fleet", "S3c?r3t#x"},
      {"postgresql://qm:a:b&c=d e@db/fleet?sslmode=require", "postgresql://qm@db/fleet?sslmode=require",
       "a:b&c=d e"},
      {"postgresql://qm:S3c?r3t@db/fleet?password=p?q#r", "postgresql://qm@db/fleet", "p?q#r"},
      // Split by libpq: all that may be the password is left out.
      {"postgresql://qm:S3c@r3t@db/fleet", "postgresql://qm@db/fleet", "S3c@r3t"},
      {"postgresql://qm:S3c/r3t@db/fleet?sslmode=require", "postgresql://qm@db/fleet?sslmode=require", "S3c/r3t"},
      {"postgresql://qm:S3c@r?t@db/fleet", "postgresql://qm@db/fleet", "S3c@r?t"},
      // A user's name with an '@' in the query stays.
      {"postgresql:///fleet?user=qm@corp&password=x", "postgresql:///fleet?user=qm@corp", "x"},
      {"host=/run/pg password=s3cret dbname=fleet", "host=/run/pg dbname=fleet", "s3cret"},
      {"host=/run/pg password = 'it\\'s secret' dbname=fleet", "host=/run/pg dbname=fleet", "it's secret"},
      {"dbname=fleet password='a b\\'c@/?#'", "dbname=fleet", "a b'c@/?#"},
      {"dbname=fleet password=s3cret", "dbname=fleet", "s3cret"},
      {"fleet.gpkg", "fleet.gpkg", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownArchiveName(c.name), c.shown) << c.name;
    EXPECT_EQ(PasswordInArchiveName(c.name), c.password) << c.name;
  }
}

TEST(ArchiveName, AUriThatLibpqWouldSplitInsideThePasswordIsRefused) {
  for (const char* split : {"postgresql://qm:S3c@r3t@db/fleet", "postgresql://qm:S3c/r3t@db/fleet",
                            "postgres://qm:a/b?c=d@db/fleet", "postgresql://qm:S3c@r?t@db/fleet",
                            "postgresql://qm:a/b?user=x@db/fleet", "postgresql://qm:1/b?c=d@db/fleet",
                            "postgresql://qm:a?b@c@db/fleet?schema=n"}) {
    const std::optional<std::string> refused = RefusedArchiveName(split);
    ASSERT_TRUE(refused) << split;
    EXPECT_NE(refused->find("%40"), std::string::npos);
    EXPECT_NE(refused->find("%2F"), std::string::npos);
    EXPECT_EQ(ShownArchiveName(split).find('@'), ShownArchiveName(split).rfind('@')) << ShownArchiveName(split);
  }
  for (const char* read : {"postgresql://qm:S3c%40r3t%2F@db/fleet", "postgresql://qm:S3c?r3t#x@db/fleet?schema=n",
                           "postgresql:///fleet?user=qm@corp&host=/run/pg", "postgresql://[::1]:5433/fleet",
                           "postgresql://h1:5432,h2:5433/fleet?options=-c%20x=1@2", "host=/run/pg password=a@b/c",
                           "fleet@home.gpkg"}) {
    EXPECT_FALSE(RefusedArchiveName(read)) << read;
  }
}

// A secret is masked wherever it stands, as often as it stands there; each of
// its spellings (as written, decoded) is a secret.
TEST(ArchiveName, EverySpellingOfASecretIsMaskedEveryTimeItStands) {
  const std::string name = "postgresql://qm:S3c%3Fr3t@db/fleet?password=p%26q";
  EXPECT_EQ(SecretsInArchiveName(name), (std::vector<std::string>{"S3c%3Fr3t", "S3c?r3t", "p%26q", "p&q"}));
  EXPECT_EQ(MaskedSecrets("S3c?r3t: no login for S3c%3Fr3t, nor p&q: S3c?r3t", name),
            "***: no login for ***, nor ***: ***");
  EXPECT_EQ(MaskedSecrets("p&qp&q", name), "******");
  EXPECT_EQ(MaskedSecrets("x", std::vector<std::string>{"*", "x"}), "***");  // ends, though the mask holds a secret
  EXPECT_EQ(MaskedSecrets("a b'c said a b'c", "dbname=f password='a b\\'c'"), "*** said ***");
  EXPECT_EQ(MaskedSecrets("S3c said S3c", "fleet.gpkg"), "S3c said S3c");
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
      // The query begins after the userinfo: a '?' in a password is not one.
      {"postgresql://qm:S3c?r3t#x@db/fleet?schema=north", "postgresql://qm:S3c?r3t#x@db/fleet", "north"},
      {"postgresql://qm:a?schema=b@db/fleet?schema=north&sslmode=require",
       "postgresql://qm:a?schema=b@db/fleet?sslmode=require", "north"},
      {"postgresql://qm:S3c%3Fr3t@db/fleet?schema=", "postgresql://qm:S3c%3Fr3t@db/fleet", ""},
      {"dbname=fleet password='a?schema=b' schema=north", "dbname=fleet password='a?schema=b'", "north"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionString(c.name), c.connection) << c.name;
    EXPECT_EQ(ArchiveSchemaName(c.name), c.schema) << c.name;
  }
  EXPECT_EQ(ShownArchiveName("postgresql:///fleet?password=s3cret"), "postgresql:///fleet");
}

}  // namespace
}  // namespace trackctl
