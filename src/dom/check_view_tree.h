#pragma once

// The tree behind the file check's view, for the DOM layer's files that
// make the view.

#include <libxml/tree.h>

#include <vector>

#include "dom/check_view.h"

namespace zevxmlul::dom {

struct CheckView::Tree {
    xmlDocPtr doc = nullptr;
    std::vector<xmlNodePtr> nodes;  // the view's elements, by index
    ~Tree() {
        // The index goes first: freed after the tree's many small blocks, a
        // block this large would have the allocator sort all of them at
        // once, which a plain load never pays.
        std::vector<xmlNodePtr>().swap(nodes);
        if (doc != nullptr) xmlFreeDoc(doc);
    }
};

}  // namespace zevxmlul::dom
