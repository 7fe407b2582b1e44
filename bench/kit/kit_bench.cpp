// vorna_bench_kit [collections=20000] [pages=2000]  (pages 0: collections only)
//
// A form of 20 controls (10 labels, 5 buttons, 3 edits, 1 check box, 1 panel) with the standard
// renderer modules loaded from the program folder's vcls/. Times, best of five rounds:
//   - a collection of the form's statements (vnCollectActions: what every event runs through
//     all renderers), with one label caption changed before each, as a handler would;
//   - the same statements through the JSON export (vnGetAction, parsed) for comparison;
//   - a page build (vnFormToHtml), what a GET of the application costs in the renderers.
#include "vnActions.h"
#include "vnBasePrivate.h"
#include "vnFormToHtml.h"
#include "vnRenderers.h"

#include "vnVcl.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class TKitForm : public TForm
{
public:
    TKitForm() : TForm(nullptr)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Kit bench"));
        SetBounds(0, 0, 640, 480);
        for (int i = 0; i < 10; ++i) {
            auto* label = vnCreate<TLabel>(this, this, QStringLiteral("Label%1").arg(i + 1));
            label->SetBounds(8, 8 + 24 * i, 120, 20);
            label->SetCaption(QStringLiteral("Label number %1").arg(i + 1));
            Labels.push_back(label);
        }
        for (int i = 0; i < 5; ++i) {
            auto* button = vnCreate<TButton>(this, this, QStringLiteral("Button%1").arg(i + 1));
            button->SetBounds(160, 8 + 32 * i, 75, 25);
            button->SetCaption(QStringLiteral("Button %1").arg(i + 1));
        }
        for (int i = 0; i < 3; ++i) {
            auto* edit = vnCreate<TEdit>(this, this, QStringLiteral("Edit%1").arg(i + 1));
            edit->SetBounds(260, 8 + 32 * i, 120, 24);
            edit->SetText(QStringLiteral("text %1").arg(i + 1));
        }
        auto* check = vnCreate<TCheckBox>(this, this, QStringLiteral("CheckBox1"));
        check->SetBounds(260, 120, 120, 20);
        check->SetCaption(QStringLiteral("Remember me"));
        auto* panel = vnCreate<TPanel>(this, this, QStringLiteral("Panel1"));
        panel->SetBounds(400, 8, 200, 200);
        panel->SetCaption(QStringLiteral("Panel"));
    }

    std::vector<TLabel*> Labels;
};

// Best of five rounds, in nanoseconds per call.
double bestNs(int count, const std::function<void(int)>& call)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            call(i);
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(stop - start).count() / count);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int collections = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int pages = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (vnLoadRenderers(QStringLiteral(VN_VCLS_DIR)) == 0) {
        std::fprintf(stderr, "no renderer modules in %s\n", VN_VCLS_DIR);
        return 1;
    }
    auto* form = new TKitForm;
    const QString captions[2] = {QStringLiteral("Clicked"), QStringLiteral("Clicked again")};

    size_t statements = 0;
    const double collect = bestNs(collections, [&](int i) {
        form->Labels[0]->SetCaption(captions[i & 1]);
        const TVNActionListLease list;
        vnCollectActionsInto(form, *list);
        statements = list->Lines.Size();
    });

    // The renderers alone: each control's vnAppendAction, without the collection around them.
    std::vector<std::pair<const TVNVclDLL*, TComponent*>> controls;
    for (TComponent* c : form->Components()) {
        if (const TVNVclDLL* dll = vnFindRenderer(c))
            controls.emplace_back(dll, c);
    }
    TVNStatements lines;
    const double renderers = bestNs(collections, [&](int i) {
        form->Labels[0]->SetCaption(captions[i & 1]);
        lines.Clear();
        for (const auto& [dll, c] : controls)
            dll->AppendAction(c, lines);
    });
    std::printf("renderers alone (vnAppendAction of %zu controls, %zu statements): %.2f us, %.0f ns per control\n",
                controls.size(), lines.Size(), renderers / 1000.0, renderers / double(controls.size()));

    if (pages == 0) {  // collections alone, for a profiler
        std::printf("collection: %.2f us\n", collect / 1000.0);
        return 0;
    }
    size_t jsonStatements = 0;
    const double viaJson = bestNs(collections / 4, [&](int i) {
        form->Labels[0]->SetCaption(captions[i & 1]);
        size_t n = 0;
        for (TComponent* c : form->Components()) {
            if (const TVNVclDLL* dll = vnFindRenderer(c))
                n += vnCallLines(*dll, TVNLinesExport::Action, c).size();
        }
        jsonStatements = n;
    });

    size_t pageSize = 0;
    const double page = bestNs(pages, [&](int) { pageSize = size_t(vnFormToHtml(form).size()); });

    std::printf("collection (vnCollectActions, 20 controls, %zu statements): %.2f us = %.0f collections/s, "
                "%.0f ns per control\n",
                statements, collect / 1000.0, 1e9 / collect, collect / 20.0);
    std::printf("same statements through vnGetAction JSON (%zu statements): %.2f us\n", jsonStatements,
                viaJson / 1000.0);
    std::printf("page (vnFormToHtml, %zu characters): %.1f us = %.0f pages/s\n", pageSize, page / 1000.0,
                1e9 / page);
    delete form;
    vnUnloadRenderers();
    return 0;
}
