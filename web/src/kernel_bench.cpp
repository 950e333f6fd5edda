// The benchmark's module: the overview figure timed in the browser with the
// kernel the page has (tr5_bench_overview_ms, plotfrac/bench). Not shipped
// with the site; the benchmark serves it beside it.
int main() { return 0; }
