// Exercises: the store of the user's practice items: the active list (the practice list's items
// section) and the archive of items put aside. Both lists are published; every assignment of
// either list, an in-place change included, stores the whole list again ("exercises",
// "archive.items") once the subscribers have seen it and the property holds it. The lists
// loaded when the store is built become the initial values without being written back, except
// on first launch (or when "exercises" cannot be read), when the default item "Untitled
// practice" is made and stored at once. A stored empty list stays empty. The archive's key is
// removed whenever the archive becomes empty.
//
// An unreadable stored list is kept aside under "<key>.unreadable" before the store replaces it
// (see StoredJson.h): at once for the items, at the archive's next save for the archive.
//
// Adding and deleting from the archive are done by the practice list by setting the lists;
// archive(), unarchive() and rename() are the operations that touch both lists. Each of those
// reaches the disk as one step (one transaction of the store), so a crash never leaves an item
// in both lists or in neither. archive() and rename() find the item by its id, so an item whose
// name changed elsewhere is still found.
//
// Main thread only. Built once, by the process's container of stores.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DataReplacing.h"
#include "model/Exercise.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class Exercises final : public ObservableObject, public DataReplacing {
 public:
  using List = std::vector<Exercise>;
  using Completion = std::function<void(const Exercise&)>;

  static constexpr std::string_view kItemsKey = "exercises";
  static constexpr std::string_view kArchiveKey = "archive.items";
  /// The names of the items made on first launch.
  static constexpr std::array<std::string_view, 1> kDefaultExerciseNames = {"Untitled practice"};

  /// Loads the archive, then the items. Requires: `userDefaults` is not null.
  explicit Exercises(std::shared_ptr<UserDefaults> userDefaults);

  const List& items() const { return items_.get(); }
  /// The active items: the current list at once, then every assigned list.
  Publisher<List> itemsPublisher() const { return items_.publisher(); }
  /// Publishes `items`, then stores them under "exercises".
  void setItems(List items);

  const List& archivedItems() const { return archivedItems_.get(); }
  Publisher<List> archivedItemsPublisher() const { return archivedItems_.publisher(); }
  /// Publishes `items`, then stores them under "archive.items" (removing the key when empty).
  void setArchivedItems(List items);

  /// Moves `item` into the archive: appends it unless an item with its id is archived already,
  /// removes every active item with its id (both lists stored in one step), then calls
  /// `completion` with `item`, synchronously.
  void archive(const Exercise& item, const Completion& completion = {});

  /// Appends `item` to the active items and removes every archived item equal to it (same name
  /// and id), both lists stored in one step.
  void unarchive(const Exercise& item);

  /// Renames the item with `item`'s id to `newName` (used exactly as given). An active item is
  /// replaced by the renamed copy at the end of the active list; an archived one moves to the end
  /// of the archive, renamed. The lists are stored in one step; then `completion` gets the
  /// renamed item, synchronously, before rename returns. An id found in neither list changes nothing and calls nothing.
  void rename(const Exercise& item, const std::string& newName, const Completion& completion);

  /// Takes the dump's active and archived items (DataReplacing).
  void replaceData(const DataDump& dump) override;

  /// The text form the save log line uses: [Exercise(name: "Scales", id: 6F9619FF-...), ...].
  static std::string describe(const List& items);

 private:
  List loadItems();
  List loadArchivedItems();
  // archive() without the completion; the caller holds the batch.
  void moveToArchive(const Exercise& item);
  void saveItems(const List& items);
  void saveArchivedItems(const List& items);

  std::shared_ptr<UserDefaults> userDefaults_;
  // Why the stored archive could not be read, until it is kept aside at the next save.
  std::optional<std::string> unreadableArchive_;
  Published<List> archivedItems_{this};
  Published<List> items_{this};
};

}  // namespace tarn
