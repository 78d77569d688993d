#@ depth: 32
sudo whoami
