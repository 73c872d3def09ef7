// How long the main window takes to build and paint, a hover to open its
// popup, and a repaint at scale 1 and 2. Run headless:
// QT_QPA_PLATFORM=offscreen ./settings_bench

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
}

void BuildAndPaintMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto* form = new TMainForm(nullptr);
        form->OnActivate = {};
        form->Show();
        form->Repaint();
        form->BoardImage1->Repaint();
        benchmark::DoNotOptimize(form->Base->Prepared());
        state.PauseTiming();
        delete form;
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BuildAndPaintMainWindow)->Unit(benchmark::kMillisecond);

void HoverToPopupShown(benchmark::State& state)
{
    auto* form = new TMainForm(nullptr);
    form->OnActivate = {};
    form->Show();
    form->BoardImage1->Repaint();
    Settle();
    for (auto _ : state) {
        form->Bits->Perform(CM_MOUSEENTER, 0, 0);
        benchmark::DoNotOptimize(form->Bits->Popup());
        state.PauseTiming();
        form->Bits->Popup()->Close();
        Settle();
        state.ResumeTiming();
    }
    delete form;
}
BENCHMARK(HoverToPopupShown)->Unit(benchmark::kMicrosecond);

void FirstHoverBuildsThePopup(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto* form = new TMainForm(nullptr);
        form->OnActivate = {};
        form->Show();
        form->BoardImage1->Repaint();
        Settle();
        state.ResumeTiming();
        form->IRQA->Perform(CM_MOUSEENTER, 0, 0);
        benchmark::DoNotOptimize(form->IRQA->Popup());
        state.PauseTiming();
        delete form;
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstHoverBuildsThePopup)->Unit(benchmark::kMillisecond);

// Paints the back buffer of a control and of every visible windowed control on it.
void PaintAll(TWinControl& control, double scale)
{
    benchmark::DoNotOptimize(&control.PaintBuffer(control.ClientRect(), scale));
    for (int i = 0; i < control.ControlCount(); ++i)
        if (auto* windowed = dynamic_cast<TWinControl*>(control.Controls(i)); windowed && windowed->Visible())
            PaintAll(*windowed, scale);
}

// A whole repaint of the main window at the scale given as the argument
// (device pixels per logical pixel); compare /2 with /1 of the same run.
void RepaintMainWindow(benchmark::State& state)
{
    const double scale = double(state.range(0));
    auto* form = new TMainForm(nullptr);
    form->OnActivate = {};
    form->Show();
    Settle();
    PaintAll(*form, scale);
    for (auto _ : state)
        PaintAll(*form, scale);
    delete form;
    Settle();
}
BENCHMARK(RepaintMainWindow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
