#include "app/mywin.h"

// Not built yet: filled in by its own change.
void Mywin::additem(wxEvent*) {}
void Mywin::append_list(const qv::Value&, const qv::Value&) {}
void Mywin::append_dict(const qv::Value&, const qv::Value&) {}
qv::Value& Mywin::append_item(const qv::KeyPath&, const qv::Value*, const qv::Value&) { return json; }
