#pragma once

#include "core/db/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The private server of the test run (a CTest fixture starts it once and stops it at the
// end; a test program run by hand starts its own and stops it on exit). The connection
// string, or empty when the server cannot start: a test that needs it then fails.
QString TestServerConnection();

// Where a test keeps its databases: files in a temporary directory, or schemas of their
// own on the private server. The same test runs against either.
enum class TestEngine { File, Server };
std::string PrintToString(TestEngine engine);
// For INSTANTIATE_TEST_SUITE_P: both engines, named in the test's name.
std::string TestEngineName(const testing::TestParamInfo<TestEngine>& info);

// A suite of `Fixture` (one with a virtual `TestEngine engine() const`, as CourseFixture
// and StartupFixture have) run on both engines, the engine its test parameter:
//   class ProgressTest : public OnBothEngines<CourseFixture> { ... };
//   TEST_P(ProgressTest, ...)
//   INSTANTIATE_TEST_SUITE_P(BothEngines, ProgressTest, BothEngines(), TestEngineName);
template <class Fixture>
class OnBothEngines : public Fixture, public ::testing::WithParamInterface<TestEngine> {
protected:
    TestEngine engine() const override { return this->GetParam(); }
};
inline auto BothEngines()
{
    return ::testing::Values(TestEngine::File, TestEngine::Server);
}

class TestStore {
public:
    explicit TestStore(TestEngine engine);
    ~TestStore();
    TestEngine engine() const { return m_engine; }
    // A new, empty database called `name` (a file "name", or a schema).
    std::unique_ptr<Database> create(const QString& name, EngineError& error);
    std::unique_ptr<Database> open(const QString& name, bool readOnly, EngineError& error);
    // The schema on the server, unique to this store.
    QString schema(const QString& name) const;
    TempDir& dir() { return m_dir; }

private:
    TestEngine m_engine;
    TempDir m_dir;
    QString m_prefix;
};
