// Profile values by path, and names that would break the profiles file.
#include "framework/core/Player.h"
#include "framework/core/XmlDocEx.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace HLF;
using LLF::WString;

namespace {
// The profiles document holds Ann with no children and Bob with an empty `a` element, with a
// comment between them; Bob becomes the current profile, and `env` supplies the services every
// Player here reads and writes.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parse only fills the services' profiles document in memory; nothing reaches a file
        // unless a test sets a profiles path and calls Save.
        ASSERT_TRUE(env.services.GetProfiles().Parse(
            u"<profiles><profile name=\"Ann\"/><!-- c --><profile name=\"Bob\"><a/></profile></profiles>"));
        // Selecting Bob is what lets `Player(u"")` in a later test resolve to his profile.
        env.services.SetCurrentProfile(u"Bob");
    }
    FwTest::Services env;
};
} // namespace

TEST_F(PlayerTest, SetVarCreatesThePathAndGetVarReadsItWithEitherSeparator) {
    Player ann(u"Ann");
    // The missing `save` and `player` elements are created on the way, so the first write of a new
    // path already returns true.
    EXPECT_TRUE(ann.SetVar(u"save/player", u"gold", u"100"));
    WString v;
    EXPECT_TRUE(ann.GetVar(u"save\\player", u"gold", v));
    EXPECT_EQ(v, u"100");
    EXPECT_TRUE(ann.SetVar(u"save/player", u"gold", u"150")); // replaces
    // An empty attribute name writes the element's text instead of an attribute, as the saved form
    // checked below shows.
    EXPECT_TRUE(ann.SetVar(u"save/player", u"", u"some text"));
    EXPECT_TRUE(ann.GetVar(u"save/player", u"gold", v));
    EXPECT_EQ(v, u"150");
    EXPECT_TRUE(ann.GetVar(u"save/player", u"", v));
    EXPECT_EQ(v, u"some text");
    // GetPathChilds lists child element names and GetPathAttributes lists attribute names, one
    // entry each after the replacing write.
    EXPECT_EQ(ann.GetPathChilds(u"save"), LLF::WStringList{u"player"});
    EXPECT_EQ(ann.GetPathAttributes(u"save/player"), LLF::WStringList{u"gold"});
    const std::string saved = LLF::ToUtf8(env.services.GetProfiles().ToXml(u"UTF-8"));
    EXPECT_NE(saved.find("<player gold=\"150\" >some text</player>"), std::string::npos) << saved;
}

TEST_F(PlayerTest, MissingValuesGiveFalseWithoutLogging) {
    LLFTest::LogCapture log;
    Player bob(u""); // the current profile
    WString v = u"kept";
    EXPECT_FALSE(bob.GetVar(u"no/such/path", u"x", v));
    // `a` exists under Bob but has no `x`, so this fails like the wholly missing path, and `v`
    // keeps its old value.
    EXPECT_FALSE(bob.GetVar(u"a", u"x", v));
    EXPECT_EQ(v, u"kept");
    EXPECT_TRUE(bob.GetPathChilds(u"nothing").empty());
    EXPECT_TRUE(log.Lines().empty());
    bob.SetVar(u"a/b", u"x", u"1");
    bob.SetVar(u"a/c", u"x", u"1");
    // Both children made just above are removed, and the path then lists nothing.
    bob.DelChildNodes(u"a");
    EXPECT_TRUE(bob.GetPathChilds(u"a").empty());
}

TEST_F(PlayerTest, NamesThatAreNotXmlNamesAreRefused) {
    Player ann(u"Ann");
    // Each case breaks the XML name rules: a space, a leading digit, a space in the attribute, a
    // `<`, a quote.
    const struct {
        const char16_t* path;
        const char16_t* attribute;
    } bad[] = {{u"save/scene 1", u"gold"},
               {u"save/1st", u"gold"},
               {u"save", u"gold coins"},
               {u"save", u"a<b"},
               {u"sa\"ve", u"x"}};
    for (const auto& b : bad) {
        // A fresh capture per case proves each refusal logs exactly one error line.
        LLFTest::LogCapture log;
        EXPECT_FALSE(ann.SetVar(b.path, b.attribute, u"1")) << LLF::ToUtf8(b.path);
        EXPECT_EQ(log.Count("Error: Player::SetVar - "), 1u);
    }
    // An empty path lists Ann's top elements; none exist, so even the valid `save` parent was
    // never created before the refusal.
    EXPECT_TRUE(ann.GetPathChilds(u"").empty()); // nothing was created
    // What was refused never reaches the file: the document still parses.
    XmlDocEx reread;
    EXPECT_TRUE(reread.Parse(env.services.GetProfiles().ToXml(u"UTF-8")));
}

TEST_F(PlayerTest, NoSelectedProfileLogsEachOperation) {
    LLFTest::LogCapture log;
    // Zed is not in the profiles, so the constructor logs and leaves no profile selected.
    Player nobody(u"Zed");
    EXPECT_TRUE(log.Contains("Error: Player::SetPlayer - there is no player with name \"Zed\""));
    WString v;
    EXPECT_FALSE(nobody.SetVar(u"a", u"b", u"c"));
    EXPECT_FALSE(nobody.GetVar(u"a", u"b", v));
    // DelChildNodes returns nothing, so only its log line shows the refusal.
    nobody.DelChildNodes(u"a");
    EXPECT_TRUE(nobody.GetPathChilds(u"a").empty());
    EXPECT_TRUE(nobody.GetPathAttributes(u"a").empty());
    for (const char* text : {"Error: Player::SetVar - Player is not selected to change his vars.",
                             "Error: Player::GetVar - Player is not selected to get his vars.",
                             "Error: Player::DelChildNodes - Player is not selected to change his vars.",
                             "Error: Player::GetPathChilds - Player is not selected to get his vars.",
                             "Error: Player::GetPathAttributes - Player is not selected to get his vars."})
        EXPECT_TRUE(log.Contains(text)) << text;
}

TEST_F(PlayerTest, SaveWritesTheProfilesFile) {
    LLFTest::TempDir dir;
    env.services.SetProfilesPath(dir.WFile("profiles.xml"));
    Player ann(u"Ann");
    ann.SetVar(u"stats", u"played", u"3");
    ASSERT_TRUE(ann.Save());
    XmlDocEx reread;
    ASSERT_TRUE(reread.Load(dir.WFile("profiles.xml")));
    // The `stats` element written under Ann is found again in the reread file.
    EXPECT_NE(reread.GetRoot()->FindElement(u"profiles/profile/stats"), nullptr);
}
