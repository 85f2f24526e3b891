// Kind: what a node of the view tree is. Every node of a snapshot names its kind by the text of
// kindName(); renderers switch on it and the test driver finds nodes by it. The list is closed:
// a renderer meeting a name it does not know draws the node's children in a column.
// Pure values, any thread. See docs/ui-snapshot.md for the props and actions of each kind.
#pragma once

#include <optional>
#include <string_view>

namespace tarn::ui {

enum class Kind {
  // Layout
  VStack,      // children in a column
  HStack,      // children in a row
  ZStack,      // children on top of each other
  Group,       // transparent: its children take its place in the parent's flow
  Spacer,      // flexible space along the parent stack's axis
  ScrollView,  // scrolls its children
  Grid,        // lazy vertical grid; props.columns
  // Content
  Text,   // text; verbatim, or attributed runs with inline images and links
  Image,  // system symbol by name
  Label,  // title beside a system symbol
  // Controls
  Button,      // tap (and long press when given); label children drawn by its style
  Toggle,      // a switch; label children
  TextField,   // text entry, bound two ways
  Picker,      // segmented choice; Segment children
  Segment,     // one choice of a Picker
  Menu,        // drop-down: first child MenuLabel, then entries (Button) and submenus (Menu)
  MenuLabel,   // the always-visible label of a Menu
  // Lists
  List,           // rows and sections
  Section,        // a list section: optional SectionHeader child, then rows
  SectionHeader,  // the header view of a section
  SwipeActions,   // trailing swipe buttons of the row that holds it
  // Navigation
  NavigationStack,  // shows its top screen; first child NavigationBar
  NavigationBar,    // title, back button, toolbar items and search field of the top screen
  NavigationLink,   // pushes a value on the enclosing stack when tapped
  ToolbarItem,      // one toolbar item (placement in props); hoisted into the NavigationBar
  SearchField,      // search text; hoisted into the NavigationBar
  TabView,          // Tab children; only the selected tab has content
  Tab,              // one tab item and, when selected, its content
  // Presentation
  Sheet,  // modal sheet over the node that holds it
  Alert,  // alert over the node that holds it: title, text fields, buttons
  // Charts
  Chart,  // bars, rules and axis marks in props
};

/// The snapshot name of a kind: the enumerator's own spelling ("NavigationStack").
std::string_view kindName(Kind kind);
/// The kind of a snapshot name; none for an unknown name.
std::optional<Kind> kindFromName(std::string_view name);

}  // namespace tarn::ui
