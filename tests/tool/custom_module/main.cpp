/* A module of one's own for the script check: a program that carries its
   own dialogs and script as the installer module does, and does nothing. */
int main()
{
    return 0;
}
