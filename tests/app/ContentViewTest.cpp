/*
 * Checks the alert for unsaved changes by running the app over an in-memory store that refuses
 * writes on request. Each test launches with two items first and turns the refusal on afterwards,
 * so seeding and start-up can still write. Items are then added through the screen, and the alert
 * titles are compared with the reason given to the store.
 */
#include "app/ContentView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "model/Exercises.h"
#include "model/SaveHealth.h"
#include "platform/defaults/UserDefaultsMemory.h"

namespace tarn {
namespace {

using ui::byKind;
using ui::byLabel;
using ui::byPlaceholder;
using ui::Kind;

constexpr const char* kDiskFull = "The disk is full: your changes are kept until they can be saved";

// The app over an in-memory store that a test can make refuse writes, as a full disk does. Two
// items, so nothing opens by itself at launch.
struct SavingAlert : testing::AppFixture {
  // Kept under its own type because the tests need refuseWrites() and hasUnsavedChanges(); the
  // fixture holds the same object as a plain UserDefaults.
  std::shared_ptr<UserDefaultsMemory> memory = std::make_shared<UserDefaultsMemory>();

  // Set in the constructor because the first seed() or launch() builds the environment, and a
  // store given later would not be used.
  SavingAlert() { storeInMemory = memory; }

  ui::TestDriver& launchWithTwoItems() {
    seed(Exercises::kItemsKey, std::vector<Exercise>{item("Scales"), item("Etude")});
    return launch();
  }
  std::vector<std::string> alertTitles() const {
    std::vector<std::string> titles;
    for (const auto& match : driver->find(byKind(Kind::Alert))) {
      titles.push_back(match.node->prop("title").get<std::string>());
    }
    return titles;
  }
  // Starts and ends on the item list, so calls can follow one another.
  void addItem(const std::string& name) {
    driver->tap(byLabel("add item"));
    driver->type(byPlaceholder("e.g. \"C Major Scales\""), name);
    driver->confirmAlert();
    driver->goBack();  // A new item opens at once.
  }
  // Decodes what the store returns, whereas itemNames() asks the running app's item store. A
  // missing key reads as an empty list.
  std::vector<std::string> storedNames() const {
    const std::vector<Exercise> stored =
        decodeJsonText<std::vector<Exercise>>(memory->dataForKey(Exercises::kItemsKey).value_or("[]")).value();
    std::vector<std::string> names;
    for (const Exercise& exercise : stored) names.push_back(exercise.name);
    return names;
  }
};

TEST_F(SavingAlert, ARefusedSaveIsShownAgainForEachChangeAndGoesOnceTheDiskTakesThem) {
  launchWithTwoItems();
  EXPECT_TRUE(alertTitles().empty());
  memory->refuseWrites(SaveFailure{SaveFailure::Cause::diskFull, "database or disk is full"});

  addItem("Arpeggios");
  EXPECT_EQ(alertTitles(), std::vector<std::string>{kDiskFull});
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Scales", "Etude", "Arpeggios"})) << "kept in memory";
  driver->confirmAlert();
  EXPECT_TRUE(alertTitles().empty()) << "OK hides it";
  // Three retry periods pass with writes still refused.
  driver->advance(3 * SaveHealth::kRetrySeconds);
  EXPECT_TRUE(alertTitles().empty()) << "the program's own retries do not bring it back";

  addItem("Long tones");
  EXPECT_EQ(alertTitles(), std::vector<std::string>{kDiskFull}) << "another change that is not saved";

  memory->refuseWrites(std::nullopt);
  // No further change is made after the refusal is lifted: one retry period is enough to save both
  // added items and take the alert away.
  driver->advance(SaveHealth::kRetrySeconds);
  EXPECT_TRUE(alertTitles().empty()) << "everything is saved";
  EXPECT_FALSE(memory->hasUnsavedChanges());
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Scales", "Etude", "Arpeggios", "Long tones"}));
}

TEST_F(SavingAlert, OtherFailuresNameTheirReason) {
  launchWithTwoItems();
  memory->refuseWrites(SaveFailure{SaveFailure::Cause::other, "attempt to write a readonly database"});
  addItem("Arpeggios");
  // With Cause::other the title quotes the store's message; the disk-full title above leaves its
  // message out.
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Your changes could not be saved (attempt to write a "
                                                    "readonly database): they are kept until they can be saved"});
}

}  // namespace
}  // namespace tarn
