# Calls per second against the number of callers, one panel per job: reads
# of a small and of a large profile file (all callers on one file, and each
# on a file of its own), and edits of one 10 kB profile file beside SQLite
# (WAL, synchronous=FULL, one insert per transaction). Threads of one process
# solid, processes dashed.
# Usage: gnuplot -e "datadir='DIR'; output='FILE.png'" bench/scale.gp
# DIR holds scale-reads-1.dat, scale-reads-2.dat and scale-writes.dat as
# zevxmlul_bench_scale --plot-data=DIR writes them (workers, then calls per
# second per series: threads, processes, threads, processes).

set terminal pngcairo size 1650,560 font "DejaVu Sans,10"
set output output

set logscale x 2
set logscale y
set xrange [0.8:20]
set xtics (1, 2, 4, 8, 16)
set format y "%.0s %c"
set xlabel "callers (threads of one process, or processes)"
set ylabel "calls per second (median)"
set grid xtics ytics mytics lc rgb "#dddddd"
set key top left Left reverse box opaque samplen 3
set style data linespoints
# One colour per pair of series (library one file / many files, or library /
# SQLite); threads solid, processes dashed.
colours = "#d62728 #1f77b4"
dash(c) = (c % 2 == 0) ? 1 : 2
colour(c) = word(colours, (c - 2) / 2 + 1)

set multiplot layout 1,3 title "zevxmlul: calls per second against callers (medians of alternating rounds)"
files = "scale-reads-1 scale-reads-2 scale-writes"
do for [i=1:3] {
    set title (i == 1 ? "SJP\\_GetValueFromFile, small profile file" : \
               i == 2 ? "SJP\\_GetValueFromFile, large profile file" : \
                        "SJP\\_ModifyXMLFile on one 10 kB file, beside SQLite")
    file = sprintf("%s/%s.dat", datadir, word(files, i))
    plot for [c=2:5] file using 1:c title columnheader(c) noenhanced \
             lc rgb colour(c) lw 2 pt (c % 2 == 0 ? 7 : 6) dt dash(c)
}
unset multiplot
