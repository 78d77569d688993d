#@ depth: 31
sudo whoami
