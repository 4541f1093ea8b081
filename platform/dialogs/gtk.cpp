// The real backend: each dialog is a GTK 3 window with its controls placed
// at their template rectangles.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/dialogs/model.h"
#include "platform/files.h"
#include "platform/text.h"

namespace plat::dlg {

namespace {

// Four horizontal units make kBaseUnitX pixels. The product comes before the division, so only the
// final result is truncated: 50 units give 50 * 6 / 4 = 75 pixels, 7 units give 10.
int PxX(int du) { return du * kBaseUnitX / 4; }
// Eight vertical units make kBaseUnitY pixels: 14 units give 14 * 12 / 8 = 21.
int PxY(int du) { return du * kBaseUnitY / 8; }

// Text that does not convert becomes an empty string, so a widget shows nothing rather than half a
// text.
std::string Utf8(std::string_view sjis) { return Cp932ToUtf8Exact(sjis).value_or(std::string()); }

struct View;

// The user data of a signal handler. The handle lets a handler ask the model whether the dialog
// still exists. The index finds the control's state and widgets, which the id could not do, since
// several controls may share the id -1.
struct Link {
  View* view;
  Handle handle;
  int id;
  size_t index;
};

// The GTK side of one dialog, hung on DialogState::view from Make to Unmake. The vectors inner,
// outer and none run parallel to DialogState::controls, so one index serves all four.
struct View {
  Handle handle = 0;
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  // Differs from outer just for a list box, where this is the tree view and outer is the scrolled
  // window around it.
  std::vector<GtkWidget*> inner;  // per control: the widget that holds its state
  std::vector<GtkWidget*> outer;  // per control: the widget placed in the window
  // Null for controls that are not radios; ShowCheck uses that to tell the two cases apart.
  std::vector<GtkWidget*> none;   // per radio: the hidden member of its GTK group
  std::vector<GtkWidget*> groups; // the hidden members, owned here
  // Each Link is allocated on its own because GTK keeps its raw address, which must not move when
  // the vector grows.
  std::vector<std::unique_ptr<Link>> links;
  // Above zero while the program itself changes a widget; Quiet then drops the signals this
  // causes. It is a count so that such changes can nest.
  int updating = 0;
};

// Maps a template face to one the desktop has.
std::string Face(const std::string& sjis) {
  // An empty name, which is also what a failed conversion yields, selects the same face as the
  // proportional Gothic.
  const std::string u = Utf8(sjis);
  if (u.empty() || u == "ＭＳ Ｐゴシック") return "IPAPGothic";
  if (u == "ＭＳ ゴシック") return "IPAGothic";
  return u;
}

class Gtk;
// Lets static callbacks and timeouts reach the backend. It is null before Start succeeds and after
// the destructor, and they test for that.
Gtk* g_gtk = nullptr;

class Gtk final : public Backend {
 public:
  bool Start() override {
    // This has to come before GTK is initialised; otherwise GTK would set the process locale and
    // could change how the program formats and parses numbers.
    gtk_disable_setlocale();
    // The checking form returns false when no display can be opened, where gtk_init would end the
    // process.
    if (!gtk_init_check(nullptr, nullptr)) {
      SetError("the dialogs cannot reach a display");
      return false;
    }
    g_gtk = this;
    return true;
  }

  ~Gtk() override {
    if (g_gtk == this) g_gtk = nullptr;
  }

  // Builds the window and its widgets without showing them; ShowWindow does that. The controls are
  // made in model order, which is what keeps the View's vectors parallel to it.
  void Make(DialogState& d) override {
    auto* v = new View;
    v->handle = d.handle;
    d.view = v;
    v->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(v->window), Utf8(d.t.caption).c_str());
    // A window that cannot be resized takes its size from its content, so the size request on the
    // fixed container below decides the real size.
    gtk_window_set_resizable(GTK_WINDOW(v->window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(v->window), PxX(d.t.width), PxY(d.t.height));
    // An owner of 0, or one without a view, leaves the window without a transient parent.
    if (DialogState* o = Lookup(d.owner); o && o->view)
      gtk_window_set_transient_for(GTK_WINDOW(v->window), GTK_WINDOW(static_cast<View*>(o->view)->window));
    ApplyFont(d.t);
    v->fixed = gtk_fixed_new();
    gtk_widget_set_size_request(v->fixed, PxX(d.t.width), PxY(d.t.height));
    gtk_container_add(GTK_CONTAINER(v->window), v->fixed);
    // The handlers for closing and for keys use just the handle of their Link, so id and index are
    // given as 0.
    g_signal_connect(v->window, "delete-event", G_CALLBACK(OnDelete), Remember(v, 0, 0));
    g_signal_connect(v->window, "key-press-event", G_CALLBACK(OnKey), Remember(v, 0, 0));
    g_signal_connect(v->window, "configure-event", G_CALLBACK(OnConfigure), nullptr);
    for (size_t i = 0; i < d.controls.size(); ++i) MakeControl(d, *v, i);
  }

  // Takes the window down before the View, because signals sent during destruction still carry
  // Links that the View owns. Clearing d.view first makes the other methods skip this dialog, and
  // makes a second Unmake do nothing.
  void Unmake(DialogState& d) override {
    auto* v = static_cast<View*>(d.view);
    if (!v) return;
    d.view = nullptr;
    gtk_widget_destroy(v->window);
    // The hidden radios sit in no container, so destroying the window does not reach them. The
    // unref gives back the reference taken in MakeControl.
    for (GtkWidget* g : v->groups) {
      gtk_widget_destroy(g);
      g_object_unref(g);
    }
    delete v;
    WriteLayoutSoon();
  }

  void ShowWindow(DialogState& d) override {
    auto* v = static_cast<View*>(d.view);
    if (!v) return;
    if (d.shown) {
      // gtk_widget_show_all also shows the children the model has hidden, so these are hidden
      // again right after it.
      gtk_widget_show_all(v->window);
      for (size_t i = 0; i < d.controls.size(); ++i)
        if (!d.controls[i].shown) gtk_widget_hide(v->outer[i]);
      // Asked for again at each show, since the window manager may choose a new place for a window
      // that was hidden.
      if (d.placed) gtk_window_move(GTK_WINDOW(v->window), d.x, d.y);
    } else {
      gtk_widget_hide(v->window);
    }
    WriteLayoutSoon();
  }

  void Placed(DialogState& d) override {
    auto* v = static_cast<View*>(d.view);
    if (!v) return;
    gtk_window_move(GTK_WINDOW(v->window), d.x, d.y);
    WriteLayoutSoon();
  }

  void Caption(DialogState& d) override {
    if (auto* v = static_cast<View*>(d.view)) gtk_window_set_title(GTK_WINDOW(v->window), Utf8(d.t.caption).c_str());
  }

  // Copies one aspect of a control from the model to its widget. The row matters for Part::Rows
  // alone, where it names the row that changed.
  void Update(DialogState& d, ControlState& c, Part what, int row) override {
    auto* v = static_cast<View*>(d.view);
    if (!v) return;
    // The index comes from the address, so c must be the element inside d.controls and not a copy
    // of it.
    const size_t i = static_cast<size_t>(&c - d.controls.data());
    GtkWidget* w = v->inner[i];
    // GTK emits its change signals from within the setters below. The raised count makes the
    // handlers ignore them, so a change by the program is not reported as one by the user.
    ++v->updating;
    switch (what) {
      case Part::Text: SetWidgetText(c, w); break;
      // Sensitivity and visibility go to the outer widget, so that a list box changes together
      // with its scroll frame.
      case Part::Enabled: gtk_widget_set_sensitive(v->outer[i], c.enabled); break;
      case Part::Shown: gtk_widget_set_visible(v->outer[i], c.shown); break;
      case Part::Checked: ShowCheck(*v, i, c.checked); break;
      case Part::Rows: SetRows(c, w, row); break;
      case Part::Selection: SetSelection(c, w); break;
      case Part::Top: SetTop(c, w); break;
      case Part::Progress:
        // GTK wants a fraction from 0 to 1: with a range of 0 to 200, position 50 gives 0.25. The
        // casts prevent an integer division, which would drop the fraction.
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w),
                                      static_cast<double>(c.pos - c.min) / static_cast<double>(c.max - c.min));
        break;
      case Part::Picture: SetPictureWidget(c, w); break;
    }
    --v->updating;
    // New rows can change the row position and height that the layout file reports for a list box.
    if (what == Part::Rows) WriteLayoutSoon();
  }

  // Handles events until the dialog has ended or is gone. The dialog is looked up afresh on each
  // pass because an event handler may destroy it, which would leave the old pointer dangling. The
  // iteration blocks while there is nothing to do, so the loop does not spin.
  void ModalLoop(Handle h) override {
    DialogState* d = Lookup(h);
    if (d && d->view) gtk_window_set_modal(GTK_WINDOW(static_cast<View*>(d->view)->window), TRUE);
    while ((d = Lookup(h)) != nullptr && !d->ended) gtk_main_iteration_do(TRUE);
  }

  int MessageBox(DialogState* owner, std::string_view text, std::string_view caption, uint32_t flags) override {
    GtkButtonsType buttons = GTK_BUTTONS_OK;
    // The low four bits choose the buttons and the next four the icon: 0x24 gives Yes and No with
    // the question icon. Other button values fall back to a single OK.
    const uint32_t kind = flags & 0xF;
    if (kind == 1) buttons = GTK_BUTTONS_OK_CANCEL;
    if (kind == 4) buttons = GTK_BUTTONS_YES_NO;
    GtkMessageType type = GTK_MESSAGE_INFO;
    switch (flags & 0xF0) {
      case 0x10: type = GTK_MESSAGE_ERROR; break;
      case 0x20: type = GTK_MESSAGE_QUESTION; break;
      case 0x30: type = GTK_MESSAGE_WARNING; break;
      default: break;
    }
    // The text is passed as an argument to "%s", so a percent sign in it is shown and not read as
    // a format.
    GtkWidget* box = gtk_message_dialog_new(ParentOf(owner), GTK_DIALOG_MODAL, type, buttons, "%s", Utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), Utf8(caption).c_str());
    // Message boxes nest (a box can open from a button of another's owner):
    // the layout lists the innermost, the one that takes the input.
    GtkWidget* outerBox = messageBox_;
    messageBox_ = box;
    // gtk_dialog_run does not return until the box is answered, so the layout is requested from
    // this signal, once the box is on screen. The plus turns the lambda into the plain function
    // pointer that G_CALLBACK can cast.
    g_signal_connect(box, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                       if (g_gtk) g_gtk->WriteLayoutSoon();
                       return FALSE;
                     }), nullptr);
    const int r = gtk_dialog_run(GTK_DIALOG(box));
    // Put back before the box is destroyed, so that WriteLayout does not find a pointer to a dead
    // widget.
    messageBox_ = outerBox;
    gtk_widget_destroy(box);
    WriteLayoutSoon();
    switch (r) {
      case GTK_RESPONSE_OK: return IdOk;
      case GTK_RESPONSE_YES: return 6;
      case GTK_RESPONSE_NO: return 7;
      // Reached when the box is closed without one of the buttons above, or by Cancel. A Yes/No
      // box then answers No (7); the others answer IdCancel, even one that shows just OK.
      default: return kind == 4 ? 7 : IdCancel;
    }
  }

  std::optional<std::string> ChooseFile(DialogState* owner, const FileRequest& r) override {
    GtkWidget* dlg = gtk_file_chooser_dialog_new(nullptr, ParentOf(owner),
                                                 r.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                 "_Cancel", GTK_RESPONSE_CANCEL, r.save ? "_Save" : "_Open",
                                                 GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(dlg);
    if (r.save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (!r.folder.empty()) gtk_file_chooser_set_current_folder(fc, r.folder.c_str());
    // GTK accepts a suggested name in a save chooser only, so an open request's name is not used.
    if (!r.name.empty() && r.save) gtk_file_chooser_set_current_name(fc, r.name.c_str());
    for (const FileFilter& f : r.filters) {
      GtkFileFilter* ff = gtk_file_filter_new();
      gtk_file_filter_set_name(ff, Utf8(f.label).c_str());
      std::string p = f.pattern;
      size_t at = 0;
      // Splits the pattern at semicolons. For "*.wav;*.ogg" the first pass finds 5, adds "*.wav"
      // and moves to 6; the second finds no more, takes the length 11 as the end, adds "*.ogg" and
      // moves to 12, which ends the loop. Empty pieces, as in "*.wav;", are skipped.
      while (at <= p.size()) {
        size_t semi = p.find(';', at);
        if (semi == std::string::npos) semi = p.size();
        if (semi > at) gtk_file_filter_add_pattern(ff, p.substr(at, semi - at).c_str());
        at = semi + 1;
      }
      // The chooser takes over the filter's floating reference, so there is nothing to release
      // here.
      gtk_file_chooser_add_filter(fc, ff);
    }
    std::optional<std::string> out;
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
      // The name is null when the choice has no local path; the result then stays empty, as for a
      // cancel. GTK allocates the string, so it is copied and freed, and it must be read before
      // the chooser is destroyed.
      if (char* name = gtk_file_chooser_get_filename(fc)) {
        out = name;
        g_free(name);
      }
    }
    gtk_widget_destroy(dlg);
    return out;
  }

  std::optional<std::string> BrowseFolder(DialogState* owner, std::string_view title, const std::string& folder) override {
    GtkWidget* dlg = gtk_file_chooser_dialog_new(Utf8(title).c_str(), ParentOf(owner),
                                                 GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                 GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    // With an empty folder GTK picks the starting place itself.
    if (!folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dlg), folder.c_str());
    std::optional<std::string> out;
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
      if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg))) {
        out = name;
        g_free(name);
      }
    }
    gtk_widget_destroy(dlg);
    return out;
  }

  void Pump(uint32_t waitMs) override {
    bool any = false;
    // The limit of 256 events keeps a steady stream of them from holding up the caller's frame;
    // the rest wait for the next call.
    for (int n = 0; n < 256 && gtk_events_pending(); ++n) {
      gtk_main_iteration_do(FALSE);
      any = true;
    }
    if (!any && waitMs > 0) {
      // This timer wakes the blocking iteration below if no event arrives in time. It is set only
      // when the loop above found nothing to handle.
      const guint t = g_timeout_add(waitMs, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
      gtk_main_iteration_do(TRUE);
      // If an event ended the wait first, the timer is still pending and is removed here. If it
      // has fired, GLib has already dropped it and the search returns null.
      if (GSource* s = g_main_context_find_source_by_id(nullptr, t)) g_source_destroy(s);
    }
  }

  // Gathers changes into one write: the first request starts a 50 ms timer, and further ones
  // return at once until it fires. Without the environment variable, or with an empty one, nothing
  // is queued.
  void WriteLayoutSoon() {
    const char* path = std::getenv("VELTRANE_DIALOG_LAYOUT");
    if (!path || !*path || layoutQueued_) return;
    layoutQueued_ = true;
    g_timeout_add(50, [](gpointer) -> gboolean {
      // The timer may fire after the backend is gone, hence the test. The flag is cleared before
      // writing so that a change made from then on queues a new write.
      if (g_gtk) {
        g_gtk->layoutQueued_ = false;
        g_gtk->WriteLayout();
      }
      return G_SOURCE_REMOVE;
    }, nullptr);
  }

 private:
  bool layoutQueued_ = false;
  bool fontSet_ = false;
  GtkWidget* messageBox_ = nullptr;  // the message box being run, if any

  static GtkWindow* ParentOf(DialogState* owner) {
    if (owner && owner->view) return GTK_WINDOW(static_cast<View*>(owner->view)->window);
    return nullptr;
  }

  // The face and size of the first template, for every dialog of the screen
  // (the program's templates share one).
  void ApplyFont(const Template& t) {
    // The style applies to the whole screen, so one provider is enough; the fonts of later
    // templates have no effect.
    if (fontSet_) return;
    fontSet_ = true;
    GtkCssProvider* css = gtk_css_provider_new();
    const std::string rule = "* { font-family: \"" + Face(t.font) + "\"; font-size: " +
                             std::to_string(t.pointSize > 0 ? t.pointSize : 9) + "pt; }"
                             // Controls as compact as the template's rectangles.
                             " entry, button, combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                             " treeview { padding: 0; }";
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference to the provider.
    g_object_unref(css);
  }

  // Creates the user data for a signal. The returned pointer is valid until Unmake deletes the
  // View.
  static Link* Remember(View* v, int id, size_t index) {
    v->links.push_back(std::make_unique<Link>(Link{v, v->handle, id, index}));
    return v->links.back().get();
  }

  // A radio group of GTK always has one member ticked: each group gets a
  // hidden member that is ticked when none of the shown ones is.
  static void ShowCheck(View& v, size_t i, bool on) {
    // A radio is unticked by ticking the hidden member of its group, since GTK would not leave the
    // group without a ticked one. A check box has no such member and is switched off directly. The
    // entry none[i] must exist before this is called.
    GtkToggleButton* b = GTK_TOGGLE_BUTTON(v.inner[i]);
    if (on) {
      gtk_toggle_button_set_active(b, TRUE);
    } else if (gtk_toggle_button_get_active(b)) {
      if (v.none[i]) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.none[i]), TRUE);
      else gtk_toggle_button_set_active(b, FALSE);
    }
  }

  // Builds the widget for control i and appends one entry to each of inner, outer and none, so it
  // must be called once per control in rising order.
  void MakeControl(DialogState& d, View& v, size_t i) {
    ControlState& c = d.controls[i];
    GtkWidget* inner = nullptr;
    GtkWidget* outer = nullptr;
    GtkWidget* none = nullptr;
    Link* link = Remember(&v, c.c.id, i);
    const std::string text = Utf8(c.c.text);
    switch (c.c.kind) {
      case Kind::Static: {
        inner = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(inner), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(inner), TRUE);
        break;
      }
      case Kind::Picture: inner = gtk_image_new(); break;
      case Kind::Edit:
        inner = gtk_entry_new();
        // Set before the handler is connected, so the initial text causes no notification.
        gtk_entry_set_text(GTK_ENTRY(inner), text.c_str());
        // An entry asks for a wide minimum by default, and a size request cannot go below a
        // widget's minimum. One character lets it fit narrow rectangles.
        gtk_entry_set_width_chars(GTK_ENTRY(inner), 1);
        gtk_entry_set_activates_default(GTK_ENTRY(inner), TRUE);
        if (c.c.style & ReadOnly) gtk_editable_set_editable(GTK_EDITABLE(inner), FALSE);
        g_signal_connect(inner, "changed", G_CALLBACK(OnEdit), link);
        break;
      case Kind::Button:
        inner = gtk_button_new_with_label(text.c_str());
        g_signal_connect(inner, "clicked", G_CALLBACK(OnClick), link);
        if (c.c.style & Default) {
          // GTK requires a widget to be able to be the default before the window accepts it as
          // such.
          gtk_widget_set_can_default(inner, TRUE);
          gtk_window_set_default(GTK_WINDOW(v.window), inner);
        }
        break;
      case Kind::Check:
        inner = gtk_check_button_new_with_label(text.c_str());
        g_signal_connect(inner, "clicked", G_CALLBACK(OnClick), link);
        break;
      case Kind::Radio: {
        // A new group starts at the first control, after a control that is not a radio, or at the
        // Group flag. With radios at 2, 3 and 4 and Group on 4, the first two share one hidden
        // member and the last gets another.
        const bool first = i == 0 || d.controls[i - 1].c.kind != Kind::Radio || (c.c.style & Group);
        if (first || v.groups.empty()) {
          GtkWidget* hidden = gtk_radio_button_new(nullptr);
          // Turns the floating reference into one the View owns, as no container will take this
          // widget.
          g_object_ref_sink(hidden);
          v.groups.push_back(hidden);
        }
        none = v.groups.back();
        // Joins the group of the hidden member, which is the one ticked at first, so the new radio
        // starts unticked.
        inner = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(none), text.c_str());
        g_signal_connect(inner, "clicked", G_CALLBACK(OnClick), link);
        break;
      }
      case Kind::ListBox: {
        GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
        inner = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        // The tree view holds its own reference, so the store lives as long as the view.
        g_object_unref(store);
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(inner), FALSE);
        GtkCellRenderer* r = gtk_cell_renderer_text_new();
        g_object_set(r, "ypad", 0, nullptr);
        gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(inner), -1, "", r, "text", 0, nullptr);
        // The signal belongs to the selection object, not to the tree view.
        g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(inner)), "changed", G_CALLBACK(OnListSel), link);
        g_signal_connect(inner, "row-activated", G_CALLBACK(OnRowActivated), link);
        outer = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(outer), inner);
        break;
      }
      case Kind::Combo:
        inner = gtk_combo_box_text_new();
        g_signal_connect(inner, "changed", G_CALLBACK(OnComboSel), link);
        break;
      case Kind::Progress: inner = gtk_progress_bar_new(); break;
      // A null label leaves the frame without a title, so its border has no gap for one.
      case Kind::GroupBox: inner = gtk_frame_new(text.empty() ? nullptr : text.c_str()); break;
    }
    if (!outer) outer = inner;
    gtk_widget_set_size_request(outer, PxX(c.c.w), PxY(c.c.h));
    gtk_fixed_put(GTK_FIXED(v.fixed), outer, PxX(c.c.x), PxY(c.c.y));
    gtk_widget_set_sensitive(outer, c.enabled);
    v.inner.push_back(inner);
    v.outer.push_back(outer);
    // Pushed before ShowCheck runs, because that reads the new entries of both inner and none.
    v.none.push_back(none);
    if (c.checked) ShowCheck(v, i, true);
  }

  static void SetWidgetText(ControlState& c, GtkWidget* w) {
    const std::string t = Utf8(c.c.text);
    switch (c.c.kind) {
      case Kind::Static: gtk_label_set_text(GTK_LABEL(w), t.c_str()); break;
      case Kind::Edit: gtk_entry_set_text(GTK_ENTRY(w), t.c_str()); break;
      case Kind::Button:
      case Kind::Check:
      case Kind::Radio: gtk_button_set_label(GTK_BUTTON(w), t.c_str()); break;
      case Kind::GroupBox: gtk_frame_set_label(GTK_FRAME(w), t.c_str()); break;
      default: break;
    }
  }

  // Compares the row count of the widget with that of the model to find the smallest update. With
  // 3 rows shown, 3 in the model and row 1, that row is rewritten; with 4 in the model and row 3,
  // one is appended. The rest, such as an insertion at row 1, a deletion or a negative row,
  // rebuilds the list.
  static void SetRows(ControlState& c, GtkWidget* w, int row) {
    if (c.c.kind == Kind::Combo) {
      GtkComboBoxText* cb = GTK_COMBO_BOX_TEXT(w);
      gtk_combo_box_text_remove_all(cb);
      for (const std::string& r : c.rows) gtk_combo_box_text_append_text(cb, Utf8(r).c_str());
      // Removing the rows also dropped the active one, so it is set again; -1 means none.
      gtk_combo_box_set_active(GTK_COMBO_BOX(w), c.selection);
      return;
    }
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(w)));
    const int have = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr);
    GtkTreeIter it;
    // Rewriting in place keeps the selection and the scroll position, which a rebuild would lose.
    if (row >= 0 && row < have && have == static_cast<int>(c.rows.size())) {
      if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &it, nullptr, row))
        gtk_list_store_set(store, &it, 0, Utf8(c.rows[static_cast<size_t>(row)]).c_str(), -1);
      return;
    }
    if (row >= 0 && row == have && have + 1 == static_cast<int>(c.rows.size())) {
      gtk_list_store_append(store, &it);
      gtk_list_store_set(store, &it, 0, Utf8(c.rows[static_cast<size_t>(row)]).c_str(), -1);
      return;
    }
    gtk_list_store_clear(store);
    for (const std::string& r : c.rows) {
      gtk_list_store_append(store, &it);
      gtk_list_store_set(store, &it, 0, Utf8(r).c_str(), -1);
    }
    // Clearing the store removed the selection, so it is taken from the model again.
    SetSelection(c, w);
  }

  static void SetSelection(ControlState& c, GtkWidget* w) {
    if (c.c.kind == Kind::Combo) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(w), c.selection);
      return;
    }
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(w));
    // A combo accepts -1 as no selection, but a tree selection has to be cleared by a call of its
    // own.
    if (c.selection < 0) {
      gtk_tree_selection_unselect_all(sel);
      return;
    }
    GtkTreePath* p = gtk_tree_path_new_from_indices(c.selection, -1);
    gtk_tree_selection_select_path(sel, p);
    // Without alignment GTK scrolls just as far as needed to bring the row into view.
    if (gtk_widget_get_realized(w)) gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(w), p, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(p);
  }

  static void SetTop(ControlState& c, GtkWidget* w) {
    if (c.c.kind != Kind::ListBox || c.rows.empty() || !gtk_widget_get_realized(w)) return;
    GtkTreePath* p = gtk_tree_path_new_from_indices(c.top, -1);
    // With alignment on and 0 for the row, GTK brings this row to the upper edge, as far as the
    // length of the list allows.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(w), p, nullptr, TRUE, 0, 0);
    gtk_tree_path_free(p);
  }

  static void SetPictureWidget(ControlState& c, GtkWidget* w) {
    // g_bytes_new copies the pixels, so the shown picture does not depend on the model's buffer.
    // Rows are packed at 3 bytes a pixel: a width of 10 gives a stride of 30.
    GBytes* bytes = g_bytes_new(c.picture.data(), c.picture.size());
    GdkPixbuf* pb = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, FALSE, 8, c.picWidth, c.picHeight,
                                              c.picWidth * 3);
    gtk_image_set_from_pixbuf(GTK_IMAGE(w), pb);
    g_object_unref(pb);
    g_bytes_unref(bytes);
  }

  // --- events ---------------------------------------------------------------

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    UserCancel(static_cast<Link*>(data)->handle);
    // TRUE stops GTK from destroying the window itself, which would leave the View with dead
    // widgets; removal goes through Unmake.
    return TRUE;
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
    // Other keys go on to GTK's normal handling, including typing and Enter.
    if (e->keyval != GDK_KEY_Escape) return FALSE;
    UserCancel(static_cast<Link*>(data)->handle);
    return TRUE;
  }

  static gboolean OnConfigure(GtkWidget*, GdkEvent*, gpointer) {
    if (g_gtk) g_gtk->WriteLayoutSoon();
    // FALSE lets GTK go on to process the move or resize itself.
    return FALSE;
  }

  // True when a signal must not reach the program: either the program caused it, or the model no
  // longer knows the dialog.
  static bool Quiet(Link* l) { return l->view->updating > 0 || !Lookup(l->handle); }

  static void OnEdit(GtkEditable* e, gpointer data) {
    auto* l = static_cast<Link*>(data);
    if (Quiet(l)) return;
    auto sjis = Utf8ToCp932Exact(gtk_entry_get_text(GTK_ENTRY(e)));
    if (!sjis) {
      // A character without a Shift-JIS form is refused: the text goes back.
      DialogState* d = Lookup(l->handle);
      // Setting the text emits "changed" again from inside this handler; the raised count makes
      // that nested call return at once.
      ++l->view->updating;
      gtk_entry_set_text(GTK_ENTRY(e), Utf8(d->controls[l->index].c.text).c_str());
      --l->view->updating;
      return;
    }
    UserText(l->handle, l->id, std::move(*sjis));
  }

  static void OnClick(GtkButton*, gpointer data) {
    auto* l = static_cast<Link*>(data);
    if (Quiet(l)) return;
    // Copied out of the Link beforehand, because the dialog's procedure may destroy the dialog
    // during UserClick, and the Link and the View with it.
    View* v = l->view;
    const Handle h = l->handle;
    const size_t i = l->index;
    // Ticking one radio of a GTK group clicks the one it unticks as well.
    if (GTK_IS_RADIO_BUTTON(v->inner[i]) && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(v->inner[i]))) return;
    UserClick(h, l->id);
    // The widget shows the model's state whatever GTK toggled.
    if (DialogState* d = Lookup(h); d && d->view == v && i < d->controls.size()) {
      ControlState& c = d->controls[i];
      if (c.c.kind == Kind::Check || c.c.kind == Kind::Radio) {
        ++v->updating;
        ShowCheck(*v, i, c.checked);
        --v->updating;
      }
    }
  }

  static void OnListSel(GtkTreeSelection* sel, gpointer data) {
    auto* l = static_cast<Link*>(data);
    if (Quiet(l)) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    // The signal also comes when the selection is cleared, which is no choice of a row.
    if (!gtk_tree_selection_get_selected(sel, &model, &it)) return;
    GtkTreePath* p = gtk_tree_model_get_path(model, &it);
    // The list is flat, so the first index of the path is the row. It has to be read before the
    // path is freed.
    const int row = gtk_tree_path_get_indices(p)[0];
    gtk_tree_path_free(p);
    UserSelect(l->handle, l->id, row, false);
  }

  static void OnRowActivated(GtkTreeView*, GtkTreePath* p, GtkTreeViewColumn*, gpointer data) {
    auto* l = static_cast<Link*>(data);
    if (Quiet(l)) return;
    const int row = gtk_tree_path_get_indices(p)[0];
    DialogState* d = Lookup(l->handle);
    // The first click of a double-click has usually reported the row through OnListSel already. It
    // is reported here only if the model has another selection, so that the program knows the row
    // before it gets DoubleClick.
    if (!d || d->controls[l->index].selection != row) UserSelect(l->handle, l->id, row, false);
    if (Lookup(l->handle)) Notify(l->handle, Event{Note::Command, l->id, DoubleClick});
  }

  static void OnComboSel(GtkComboBox* cb, gpointer data) {
    auto* l = static_cast<Link*>(data);
    if (Quiet(l)) return;
    const int row = gtk_combo_box_get_active(cb);
    // A combo without an active row gives -1, which is not a choice by the user.
    if (row >= 0) UserSelect(l->handle, l->id, row, false);
  }

  // --- the layout file --------------------------------------------------------

  void WriteLayout() {
    const char* path = std::getenv("VELTRANE_DIALOG_LAYOUT");
    if (!path || !*path) return;
    std::string out;
    for (auto& [h, d] : Dialogs()) {
      auto* v = static_cast<View*>(d->view);
      // An unrealized window has no GdkWindow to ask for coordinates.
      if (!v || !d->shown || !gtk_widget_get_realized(v->window)) continue;
      GdkWindow* gw = gtk_widget_get_window(v->window);
      GdkRectangle frame{};
      // The frame includes the window manager's border and title bar, while the origin fetched
      // below is that of the content. Controls are measured from the origin: at 100, a control 15
      // pixels in is written as 115.
      gdk_window_get_frame_extents(gw, &frame);
      int ox = 0, oy = 0;
      gdk_window_get_origin(gw, &ox, &oy);
      out += "window " + std::to_string(d->t.id) + " " + std::to_string(frame.x) + " " + std::to_string(frame.y) +
             " " + std::to_string(frame.width) + " " + std::to_string(frame.height) + " " + Utf8(d->t.caption) + "\n";
      for (size_t i = 0; i < d->controls.size(); ++i) {
        GtkWidget* w = v->outer[i];
        if (!gtk_widget_get_visible(w)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(w, v->window, 0, 0, &wx, &wy);
        // Both stay 0 except for a list box with rows.
        int rowTop = 0, rowH = 0;
        if (d->controls[i].c.kind == Kind::ListBox && !d->controls[i].rows.empty()) {
          GtkTreePath* p = gtk_tree_path_new_first();
          GdkRectangle cell{};
          // The area of the first row, including its spacing. While rows are equally high, a
          // reader can find the others from it: with top 300 and height 16, row 3 starts at 348.
          gtk_tree_view_get_background_area(GTK_TREE_VIEW(v->inner[i]), p, nullptr, &cell);
          gtk_tree_path_free(p);
          int tx = 0, ty = 0;
          // The tree view gives cell positions in its inner window, so they are converted to the
          // widget and then to the dialog window before the screen origin is added.
          gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(v->inner[i]), cell.x, cell.y, &tx, &ty);
          int rx = 0, ry = 0;
          gtk_widget_translate_coordinates(v->inner[i], v->window, tx, ty, &rx, &ry);
          rowTop = oy + ry;
          rowH = cell.height;
        }
        out += "control " + std::to_string(d->t.id) + " " + std::to_string(d->controls[i].c.id) + " " +
               std::to_string(ox + wx) + " " + std::to_string(oy + wy) + " " + std::to_string(a.width) + " " +
               std::to_string(a.height) + " " + std::to_string(rowTop) + " " + std::to_string(rowH) + "\n";
      }
    }
    // The box is set before it appears on screen, and until it is mapped it has no useful
    // position.
    if (messageBox_ && gtk_widget_get_mapped(messageBox_)) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gtk_widget_get_window(messageBox_), &frame);
      int ox = 0, oy = 0;
      gdk_window_get_origin(gtk_widget_get_window(messageBox_), &ox, &oy);
      out += "message " + std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
             std::to_string(frame.width) + " " + std::to_string(frame.height) + " " +
             gtk_window_get_title(GTK_WINDOW(messageBox_)) + "\n";
      gchar* text = nullptr;
      g_object_get(messageBox_, "text", &text, nullptr);
      if (text) {
        std::string line = text;
        // Each record is one line of the file, so line breaks in the message become spaces.
        std::replace(line.begin(), line.end(), '\n', ' ');
        out += "text " + line + "\n";
        g_free(text);
      }
      // The buttons under the answers MessageBox gives for them.
      const std::pair<int, int> answers[] = {{GTK_RESPONSE_OK, IdOk}, {GTK_RESPONSE_CANCEL, IdCancel},
                                             {GTK_RESPONSE_YES, 6}, {GTK_RESPONSE_NO, 7}};
      for (const auto& [response, answer] : answers) {
        // Null for answers this box has no button for; those are left out.
        GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(messageBox_), response);
        if (!b || !gtk_widget_get_mapped(b)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(b, &a);
        int bx = 0, by = 0;
        gtk_widget_translate_coordinates(b, messageBox_, 0, 0, &bx, &by);
        out += "answer " + std::to_string(answer) + " " + std::to_string(ox + bx) + " " + std::to_string(oy + by) +
               " " + std::to_string(a.width) + " " + std::to_string(a.height) + "\n";
      }
    }
    // The text is complete before it is handed over, in a single call.
    fs::AtomicReplace(path, out.data(), out.size());
  }
};

}  // namespace

// Construction makes no GTK call; Start has to succeed before the other methods are used.
std::unique_ptr<Backend> MakeGtkBackend() { return std::make_unique<Gtk>(); }

}  // namespace plat::dlg
