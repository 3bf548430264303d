/*
 * Lists the plain name first, because a themed icon tries names in order.
 */
#include "widgets/Icons.h"

#include <giomm/themedicon.h>

#include <vector>

namespace qm {

Glib::RefPtr<const Gio::Icon> named_icon(const std::string& name) {
    return Gio::ThemedIcon::create(std::vector<Glib::ustring>{name, name + "-symbolic"});
}

}  // namespace qm
