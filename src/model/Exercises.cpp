/*
 * Keeps the active and archived item lists in memory and in user defaults. Changes to either list
 * go through setItems or setArchivedItems, which publish first and then save what the property
 * holds. Operations touching both lists wrap those setters in a batch, so subscribers see each
 * step while the disk gets one. Loading bypasses the setters.
 */
#include "model/Exercises.h"

#include <algorithm>
#include <cassert>

#include "model/DataDump.h"
#include "model/StoredJson.h"
#include "platform/foundation/Log.h"

namespace tarn {

Exercises::Exercises(std::shared_ptr<UserDefaults> userDefaults)
    : userDefaults_(std::move(userDefaults)) {
  assert(userDefaults_ && "Exercises needs a user-defaults store");
  archivedItems_.setWithoutPublishing(loadArchivedItems());
  items_.setWithoutPublishing(loadItems());
}

void Exercises::setItems(List items) {
  items_.set(std::move(items));
  // The argument has been moved from by now, so the save reads the property.
  saveItems(items_.get());
}

void Exercises::setArchivedItems(List items) {
  archivedItems_.set(std::move(items));
  saveArchivedItems(archivedItems_.get());
}

void Exercises::archive(const Exercise& item, const Completion& completion) {
  {
    UserDefaults::Batch batch(*userDefaults_);  // Both lists reach the disk together.
    moveToArchive(item);
  }
  // The inner scope has already closed the batch, so the completion runs outside it.
  if (completion) completion(item);
}

void Exercises::moveToArchive(const Exercise& item) {
  const bool isArchived = std::any_of(archivedItems().begin(), archivedItems().end(),
                                      [&item](const Exercise& archived) { return archived.id == item.id; });
  // An item already in the archive is not archived twice.
  if (!isArchived) {
    List archived = archivedItems();
    archived.push_back(item);
    setArchivedItems(std::move(archived));
  }
  // The item joins the archive before it leaves the active list, so subscribers briefly see it in
  // both rather than in neither. This removal also runs when the id was archived already.
  List active = items();
  std::erase_if(active, [&item](const Exercise& candidate) { return candidate.id == item.id; });
  setItems(std::move(active));
}

void Exercises::rename(const Exercise& item, const std::string& newName,
                       const Completion& completion) {
  Exercise renamed = item;
  renamed.name = newName;
  auto hasItemId = [&item](const Exercise& candidate) { return candidate.id == item.id; };

  const bool isActive = std::any_of(items().begin(), items().end(), hasItemId);
  if (!isActive && std::none_of(archivedItems().begin(), archivedItems().end(), hasItemId)) return;
  {
    // The list without the item and the list with its renamed copy are published one after the
    // other, and reach the disk as one step: a crash in between must not lose the item.
    UserDefaults::Batch batch(*userDefaults_);
    if (isActive) {
      List active = items();
      std::erase_if(active, hasItemId);
      // Passes a copy because `active` is used again below. Renaming A in [A, B, C] publishes [B,
      // C] and then [B, C, A renamed].
      setItems(active);
      active.push_back(renamed);
      setItems(std::move(active));
    } else {
      List archived = archivedItems();
      std::erase_if(archived, hasItemId);
      // The old entry has to go first: moveToArchive appends nothing while the archive still holds
      // this id, and the new name would be lost.
      setArchivedItems(std::move(archived));
      moveToArchive(renamed);
    }
  }
  if (completion) completion(renamed);
}

void Exercises::unarchive(const Exercise& item) {
  UserDefaults::Batch batch(*userDefaults_);
  List active = items();
  active.push_back(item);
  setItems(std::move(active));
  List archived = archivedItems();
  std::erase(archived, item);
  setArchivedItems(std::move(archived));
}

void Exercises::replaceData(const DataDump& dump) {
  UserDefaults::Batch batch(*userDefaults_);
  setArchivedItems(dump.allArchivedExercises);
  setItems(dump.allExercises);
}

std::string Exercises::describe(const List& items) {
  std::string text = "[";
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) text += ", ";
    text += "Exercise(name: \"" + items[index].name + "\", id: " + items[index].id.string() + ")";
  }
  text += "]";
  return text;
}

Exercises::List Exercises::loadItems() {
  StoredRead<List> stored = readStoredJson<List>(*userDefaults_, kItemsKey);
  // A readable empty list returns here too, so the defaults are made only when the key is absent
  // or unreadable.
  if (stored.state == StoredRead<List>::State::readable) return std::move(*stored.value);
  UserDefaults::Batch batch(*userDefaults_);  // The copy aside and its replacement together.
  if (stored.isUnreadable()) setAsideUnreadable(*userDefaults_, kItemsKey, stored.problem);
  List defaults;
  for (std::string_view name : kDefaultExerciseNames) {
    defaults.push_back(Exercise{std::string(name), Uuid::random()});
  }
  // The ids are random, so they are stored at once; otherwise the next launch would draw new ones
  // and settings keyed by id would no longer be found.
  saveItems(defaults);
  return defaults;
}

Exercises::List Exercises::loadArchivedItems() {
  StoredRead<List> stored = readStoredJson<List>(*userDefaults_, kArchiveKey);
  // Only the reason is noted; the stored value stays untouched until saveArchivedItems runs.
  if (stored.isUnreadable()) unreadableArchive_ = stored.problem;
  return stored.value ? std::move(*stored.value) : List{};
}

void Exercises::saveItems(const List& items) {
  log::console("saving exercises: " + describe(items));
  writeStoredJson(*userDefaults_, kItemsKey, items);
}

void Exercises::saveArchivedItems(const List& items) {
  log::console("saving " + std::to_string(items.size()) + " exercises to Archive");
  // Callers such as archive may already hold a batch, so this one can be nested inside theirs.
  UserDefaults::Batch batch(*userDefaults_);
  // This must precede both the removal and the write, since either would destroy the unreadable
  // value. Clearing the reason keeps later saves from setting aside a good list.
  if (unreadableArchive_) {
    setAsideUnreadable(*userDefaults_, kArchiveKey, *unreadableArchive_);
    unreadableArchive_.reset();
  }
  // Removing the key loses nothing, because loadArchivedItems reads an absent key as an empty
  // list.
  if (items.empty()) {
    userDefaults_->removeObject(kArchiveKey);
    return;
  }
  writeStoredJson(*userDefaults_, kArchiveKey, items);
}

}  // namespace tarn
