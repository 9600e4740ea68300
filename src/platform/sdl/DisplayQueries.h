#pragma once
// Questions the script driver and the tests ask of the display: objects by their path of
// instance names, whether they are shown, and a dump of the whole tree.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace glimmer {

class Stage;
class DisplayObject;

// Instance names from the stage down ("#3" for an unnamed child at index 3).
std::vector<std::string> pathParts(const DisplayObject& o);
std::string joinPath(const std::vector<std::string>& parts);
// Every object on the display whose path ends with `names`, depth first in child order.
std::vector<DisplayObject*> objectsWithPath(Stage& stage, const std::vector<std::string>& names);
// It and all its ancestors are visible.
bool shownOnDisplay(const DisplayObject& o);
// The topmost shown object of those, or null.
DisplayObject* topmostShown(Stage& stage, const std::vector<std::string>& names);
// Why an object on the display is not shown: "hidden itself", "inside hidden PATH" or "shown".
std::string hiddenBecause(const DisplayObject& o);
// "X,Y" with at most two decimals.
std::string pointText(Point p);
// One line per object, depth first in child order.
void dumpDisplay(Stage& stage, std::ostream& out);

}  // namespace glimmer
