// The baseline of --switches: the least a Qt program does to print a line
// from a terminal, a core application that prints and ends.

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::puts("Switches: A9 OFF, A8 ON, A7 OFF, A6 OFF, A5 OFF, A4 OFF");
    return 0;
}
