#@ file: /home/ana/a "Hello\nstraße\n"
#@ file: /home/ana/b "hello\nSTRASSE\n"
#@ file: /home/ana/c "hello\nother\n"
diff -i a b; echo "status $?"; diff -i a c
